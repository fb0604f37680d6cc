vk_add_fuzzer(flac_reader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/flac_reader.cpp LIBS vk_sound
              CORPUS tests/data/fuzz/flac)
