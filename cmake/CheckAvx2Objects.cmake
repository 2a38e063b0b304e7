# cmake -DBUILD_DIR=<build folder> -P CheckAvx2Objects.cmake
#
# Fails when an object built for AVX2 defines weak code whose name does not
# say AVX2: an inline function or template that other objects define too.
# The linker keeps one of the copies, and if it kept this one, code meant for
# every processor would run AVX2 instructions.
file(GLOB_RECURSE objects "${BUILD_DIR}/*Avx2.cpp.o")
if(NOT objects)
    message(FATAL_ERROR "No object built for AVX2 under ${BUILD_DIR}")
endif()
set(shared "")
foreach(object IN LISTS objects)
    execute_process(COMMAND nm -C --defined-only "${object}"
                    OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "nm could not read ${object}")
    endif()
    string(REPLACE ";" "," symbols "${symbols}")
    string(REPLACE "\n" ";" symbols "${symbols}")
    foreach(line IN LISTS symbols)
        if(line MATCHES "^[0-9a-f]* W " AND NOT line MATCHES "Avx2")
            string(APPEND shared "\n  ${object}: ${line}")
        endif()
    endforeach()
endforeach()
if(shared)
    message(FATAL_ERROR "Objects built for AVX2 define code other objects share:${shared}")
endif()
