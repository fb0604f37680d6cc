# SPDX-FileCopyrightText: 2026 Veilkit developers
# SPDX-License-Identifier: GPL-3.0-or-later

vk_add_fuzzer(png_reader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/png_reader.cpp LIBS vk_image_png
              CORPUS tests/data/fuzz/png)
