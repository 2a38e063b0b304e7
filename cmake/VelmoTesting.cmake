# velmo_add_gtest(<target> SOURCES ... LIBS ... [QT | MAIN <library>] [SANITIZE address thread])
#
# One GoogleTest program, registered test by test with CTest. QT gives it a
# main that builds a QApplication (offscreen when there is no display); MAIN
# names a library with a main of the tests' own (one that builds another
# application object); every test main points HOME and the XDG folders at a
# fresh temporary folder.
# SANITIZE names the sanitizer trees the program also runs in; in a sanitizer
# tree, programs not marked for it are left out.
include_guard(GLOBAL)
find_package(GTest REQUIRED)
include(GoogleTest)

function(velmo_add_gtest target)
    cmake_parse_arguments(ARG "QT" "MAIN" "SOURCES;LIBS;SANITIZE" ${ARGN})
    if(VELMO_SANITIZE AND NOT VELMO_SANITIZE IN_LIST ARG_SANITIZE)
        return()
    endif()
    add_executable(${target} ${ARG_SOURCES})
    if(ARG_MAIN)
        target_link_libraries(${target} PRIVATE ${ARG_MAIN})
    elseif(ARG_QT)
        target_link_libraries(${target} PRIVATE velmo_test_main_qt)
    else()
        target_link_libraries(${target} PRIVATE velmo_test_main)
    endif()
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} velmo_test_wait GTest::gtest GTest::gmock)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    # The pictures a test draws for people to look at (OutputPath) go here.
    target_compile_definitions(${target} PRIVATE VELMO_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120
        PROPERTIES ENVIRONMENT "VELMO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
