# SPDX-FileCopyrightText: 2026 Veilkit developers
# SPDX-License-Identifier: GPL-3.0-or-later

vk_add_fuzzer(sound_reveal SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sound_reveal.cpp LIBS vk_sound vk_shell_testing
              CORPUS tests/data/fuzz/sound-reveal)
