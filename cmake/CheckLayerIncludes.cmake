# cmake -DSOURCE_DIR=<src folder> -DLINKS=<file the tests' CMakeLists.txt writes> -P CheckLayerIncludes.cmake
#
# The subsystems build on each other in one order; a subsystem may include
# and link only those it builds on. Fails on a source that includes, or a
# library that links (directly or through another), any other subsystem.
# A program's main, which puts the subsystems together, is not checked.
cmake_minimum_required(VERSION 3.25)
include("${LINKS}")

set(below_platform "")
set(below_imaging platform)
set(below_framework imaging platform)
set(below_host framework imaging platform)
set(below_effects framework imaging platform)
set(below_settings framework imaging platform)
set(below_pipelines effects host framework imaging platform)
set(below_film pipelines effects host framework imaging platform)
set(below_preview film pipelines effects host framework imaging platform)
set(below_dialog preview settings film pipelines effects host framework imaging platform)
set(below_panels dialog ${below_dialog})
set(below_camera panels ${below_panels})
set(below_app camera ${below_camera})
set(below_sharing app ${below_app})

# An include line; its first group is the path named.
set(include_line "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"]")

set(found "")
foreach(subsystem IN LISTS layer_subsystems)
    foreach(linked IN LISTS layer_links_${subsystem})
        if(NOT linked IN_LIST below_${subsystem})
            string(APPEND found "\n  the ${subsystem} library links ${linked}")
        endif()
    endforeach()
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${subsystem}/*.h" "${SOURCE_DIR}/${subsystem}/*.cpp")
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    foreach(source IN LISTS sources)
        # Every form the preprocessor takes: quotes or angle brackets, the
        # hash indented or apart from the word, a path that climbs out of
        # the including folder first.
        file(STRINGS "${source}" includes REGEX "${include_line}")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "${include_line}.*" "\\1" path "${line}")
            string(REGEX REPLACE "^((\\.\\.?|src)/)+" "" path "${path}")
            string(REGEX MATCH "^[^/]+/" included "${path}")
            string(REGEX REPLACE "/$" "" included "${included}")
            if(included IN_LIST layer_subsystems AND NOT included STREQUAL subsystem
               AND NOT included IN_LIST below_${subsystem})
                string(APPEND found "\n  ${source}: ${line}")
            endif()
        endforeach()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "Subsystems reach others they do not build on:${found}")
endif()
