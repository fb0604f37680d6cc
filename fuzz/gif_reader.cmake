# SPDX-FileCopyrightText: 2026 Veilkit developers
# SPDX-License-Identifier: GPL-3.0-or-later

vk_add_fuzzer(gif_reader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gif_reader.cpp LIBS vk_image_gif
              CORPUS tests/data/fuzz/gif tests/data/gif)
