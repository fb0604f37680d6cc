vk_add_fuzzer(aiff_reader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/aiff_reader.cpp LIBS vk_sound
              CORPUS tests/data/fuzz/aiff)
