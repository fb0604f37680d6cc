# SPDX-FileCopyrightText: 2026 Veilkit developers
# SPDX-License-Identifier: GPL-3.0-or-later

vk_add_fuzzer(disk_reveal SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/disk_reveal.cpp LIBS vk_disk vk_shell_testing
              CORPUS tests/data/fuzz/disk-reveal)
