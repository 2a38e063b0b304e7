# velmo_add_gtest(<target> SOURCES ... LIBS ... [QT | MAIN <library>] [SANITIZE address thread]
#                 [LABELS ...] [ONE_CORE <gtest filter>])
#
# One GoogleTest program, registered test by test with CTest. QT gives it a
# main that builds a QApplication (offscreen when there is no display); MAIN
# names a library with a main of the tests' own (one that builds another
# application object); every test main points HOME and the XDG folders at a
# fresh temporary folder.
# SANITIZE names the sanitizer trees the program also runs in; in a sanitizer
# tree, programs not marked for it are left out, and each suite of the
# program's tests is one CTest test. LABELS marks the program's tests in the
# normal tree: one_core for those that start threads or windows, which CI
# runs again on one core (scripts/test.sh). ONE_CORE gives that label to the
# tests a GoogleTest filter names only, in a program whose other tests need
# not run again: those that draw a limit or a budget from the thread count or
# from what the process has mapped.
include_guard(GLOBAL)
find_package(GTest REQUIRED)
include(GoogleTest)
# The source tree's root, also where another project (the fuzz tree) uses this.
get_filename_component(VELMO_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

function(velmo_add_gtest target)
    cmake_parse_arguments(ARG "QT" "MAIN;ONE_CORE" "SOURCES;LIBS;SANITIZE;LABELS" ${ARGN})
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
    target_include_directories(${target} PRIVATE ${VELMO_SOURCE_ROOT}/tests)
    # The pictures a test draws for people to look at (OutputPath) go here.
    target_compile_definitions(${target} PRIVATE VELMO_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    set(environment "VELMO_SOURCE_DIR=${VELMO_SOURCE_ROOT}")
    # A program built with a sanitizer takes most of a second to start, more
    # than most tests take: there each suite runs in one process. The normal
    # tree still gives every test a process of its own.
    if(VELMO_SANITIZE)
        velmo_add_gtest_suites(${target} ${environment})
    else()
        set(properties ENVIRONMENT ${environment})
        if(ARG_LABELS)
            list(APPEND properties LABELS ${ARG_LABELS})
        endif()
        if(ARG_ONE_CORE)
            if(ARG_LABELS)
                message(FATAL_ERROR "${target}: LABELS or ONE_CORE, not both")
            endif()
            gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 TEST_FILTER "-${ARG_ONE_CORE}"
                PROPERTIES ${properties})
            gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 TEST_FILTER "${ARG_ONE_CORE}"
                PROPERTIES ${properties} LABELS one_core)
        else()
            gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 PROPERTIES ${properties})
        endif()
    endif()
endfunction()

# One CTest test per suite of the program's tests, listed once it is built.
function(velmo_add_gtest_suites target environment)
    set(tests ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DOUTPUT=${tests}
            -DWORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR} -DENVIRONMENT=${environment}
            -P ${VELMO_SOURCE_ROOT}/cmake/GTestSuites.cmake
        VERBATIM)
    set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
    file(WRITE ${include} "if(EXISTS [==[${tests}]==])\n"
        "  include([==[${tests}]==])\n"
        "else()\n"
        "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
