vk_add_fuzzer(profile_reader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/profile_reader.cpp LIBS vk_platform
              CORPUS tests/data/fuzz/settings)
