# cmake -DPROGRAM=<test program> -DOUTPUT=<file> -DWORKING_DIRECTORY=<folder>
#       -DENVIRONMENT=<VAR=value> -P GTestSuites.cmake
#
# Lists the GoogleTest program's tests and writes, for CTest, one test per
# suite: the program run over that suite's tests alone.
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status
                TIMEOUT 120)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} did not list its tests (${status}):\n${listing}${errors}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
    # A suite's line ends in a dot, and may carry a comment; its tests follow
    # it, indented.
    if(line MATCHES "^([^ #]+)\\.( .*)?$")
        set(suite "${CMAKE_MATCH_1}")
        string(APPEND script
            "add_test([==[${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
            "set_tests_properties([==[${suite}]==] PROPERTIES"
            " WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] ENVIRONMENT [==[${ENVIRONMENT}]==])\n")
    endif()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
