# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra)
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
