# SPDX-FileCopyrightText: 2026 Veilkit developers
# SPDX-License-Identifier: GPL-3.0-or-later

vk_add_fuzzer(image_reveal SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/image_reveal.cpp LIBS vk_image
              CORPUS tests/data/fuzz/image-reveal)
