# Installs the data component under ROOT and checks that the factory looks
# and layer pictures lie in DATADIR/Tarnwick/Velmo there.
file(REMOVE_RECURSE ${ROOT})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${ROOT} ${CMAKE_COMMAND} --install ${BUILD}
        --component data
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the install step failed: ${result}")
endif()
set(product ${ROOT}${DATADIR}/Tarnwick/Velmo)
foreach(file ColorFilm/Neutral.f1s ColorFilm/Film__Teal.f1s BlackAndWhite/Neutral.f1s
        Textures/AmberLeak.png)
    if(NOT EXISTS ${product}/${file})
        message(FATAL_ERROR "${product}/${file} was not installed")
    endif()
endforeach()
