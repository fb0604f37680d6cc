vk_add_fuzzer(disk_analysis SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/disk_analysis.cpp LIBS vk_disk
              CORPUS tests/data/fuzz/disk)
