# SPDX-FileCopyrightText: 2026 Veilkit developers
# SPDX-License-Identifier: GPL-3.0-or-later

vk_add_fuzzer(wav_reader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/wav_reader.cpp LIBS vk_sound
              CORPUS tests/data/fuzz/wav)
