# velmo_memory_check_program(<target> TEST <name> SOURCES ...)
#
# A program built apart with clang's memory checker, which reports every use
# of a bit read from memory never set, run as the test <name>.
# The checker needs every function the program runs built with it, so its
# sources may use only header code and the C library: no Qt, no test library.
# Sources whose names end in "Avx2.cpp" are built for AVX2, as in the program.
# Left out where clang is not installed.
include_guard(GLOBAL)

function(velmo_memory_check_program name)
    cmake_parse_arguments(ARG "" "TEST" "SOURCES" ${ARGN})
    find_program(VELMO_CLANGXX clang++)
    if(NOT VELMO_CLANGXX)
        message(STATUS "No clang++: the memory check ${name} is left out")
        return()
    endif()
    set(flags -std=c++20 -O1 -g -fsanitize=memory -fno-omit-frame-pointer -ffp-contract=off
        -I${PROJECT_SOURCE_DIR}/src)
    set(objects "")
    foreach(source IN LISTS ARG_SOURCES)
        get_filename_component(base ${source} NAME_WE)
        set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}.dir/${base}.o)
        set(source_flags ${flags})
        if(source MATCHES "Avx2\\.cpp$")
            list(APPEND source_flags -mavx2 -mno-fma)
        endif()
        add_custom_command(OUTPUT ${object}
            COMMAND ${VELMO_CLANGXX} ${source_flags} -MD -MF ${object}.d -c ${source} -o ${object}
            DEPENDS ${source} DEPFILE ${object}.d
            COMMENT "Building ${base} with the memory checker" VERBATIM)
        list(APPEND objects ${object})
    endforeach()
    set(program ${CMAKE_CURRENT_BINARY_DIR}/${name}.dir/${name})
    add_custom_command(OUTPUT ${program}
        COMMAND ${VELMO_CLANGXX} -fsanitize=memory ${objects} -o ${program}
        DEPENDS ${objects} COMMENT "Linking ${name} with the memory checker" VERBATIM)
    add_custom_target(${name} ALL DEPENDS ${program})
    add_test(NAME ${ARG_TEST} COMMAND ${program})
    # A program that finds nothing to check on this processor says so with 77.
    set_tests_properties(${ARG_TEST} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()
