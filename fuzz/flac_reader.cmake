# SPDX-FileCopyrightText: 2026 Veilkit developers
# SPDX-License-Identifier: GPL-3.0-or-later

vk_add_fuzzer(flac_reader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/flac_reader.cpp LIBS vk_sound
              CORPUS tests/data/fuzz/flac)
