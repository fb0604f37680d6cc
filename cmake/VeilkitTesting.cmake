# vk_add_gtest(NAME SOURCES ... LIBS ...)
#   A GoogleTest binary whose cases CTest discovers one by one.
#   The tests run with their working directory in the build tree and find
#   fixtures through VK_TEST_DATA (tests/data) and VK_SOURCE_DIR.
function(vk_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        VK_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
        VK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "VK_TEST_TMP=${PROJECT_BINARY_DIR}/test-tmp")
endfunction()

# vk_add_qttest(NAME SOURCES ... LIBS ...)
#   A QtTest binary run on the offscreen platform with its own settings folder.
function(vk_add_qttest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test Qt6::Widgets)
    target_compile_definitions(${name} PRIVATE
        VK_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
        VK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/test-home/${name}/config;XDG_DATA_HOME=${PROJECT_BINARY_DIR}/test-home/${name}/data;ASAN_OPTIONS=detect_leaks=0")
endfunction()
