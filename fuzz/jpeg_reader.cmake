vk_add_fuzzer(jpeg_reader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/jpeg_reader.cpp LIBS vk_image_jpeg
              CORPUS tests/data/fuzz/jpeg)
