# SPDX-FileCopyrightText: 2026 Veilkit developers
# SPDX-License-Identifier: GPL-3.0-or-later

vk_add_fuzzer(profile_reader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/profile_reader.cpp LIBS vk_platform
              CORPUS tests/data/fuzz/settings)
