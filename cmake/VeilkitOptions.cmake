# SPDX-FileCopyrightText: 2026 Veilkit developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra)
# Symbols are bound at load time: a lazy look-up saves every register, key bytes
# included, onto the stack of whatever call first reaches a library function.
add_link_options("LINKER:-z,now" "LINKER:-z,relro")
if(VK_WERROR)
    add_compile_options(-Werror)
endif()
if(VK_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
if(VK_FUZZ)
    # Coverage for libFuzzer in every library the fuzzers link.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
