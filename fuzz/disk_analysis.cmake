# SPDX-FileCopyrightText: 2026 Veilkit developers
# SPDX-License-Identifier: GPL-3.0-or-later

vk_add_fuzzer(disk_analysis SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/disk_analysis.cpp LIBS vk_disk
              CORPUS tests/data/fuzz/disk)
