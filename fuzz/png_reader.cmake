vk_add_fuzzer(png_reader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/png_reader.cpp LIBS vk_image_png
              CORPUS tests/data/fuzz/png)
