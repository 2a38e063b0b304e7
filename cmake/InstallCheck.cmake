# Installs one component under ROOT and checks that each of FILES (separated
# by "|") lies in FOLDER there.
file(REMOVE_RECURSE ${ROOT})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${ROOT} ${CMAKE_COMMAND} --install ${BUILD}
        --component ${COMPONENT}
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the install step failed: ${result}")
endif()
string(REPLACE "|" ";" files "${FILES}")
foreach(file IN LISTS files)
    if(NOT EXISTS ${ROOT}${FOLDER}/${file})
        message(FATAL_ERROR "${ROOT}${FOLDER}/${file} was not installed")
    endif()
endforeach()
