vk_add_fuzzer(bmp_reader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bmp_reader.cpp LIBS vk_dib
              CORPUS tests/data/fuzz/bmp)
