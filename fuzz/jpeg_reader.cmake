# SPDX-FileCopyrightText: 2026 Veilkit developers
# SPDX-License-Identifier: GPL-3.0-or-later

vk_add_fuzzer(jpeg_reader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/jpeg_reader.cpp LIBS vk_image_jpeg
              CORPUS tests/data/fuzz/jpeg)
