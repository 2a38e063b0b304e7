# Installs the program, its data folder and its README under two prefixes and
# into a staging folder (DESTDIR), then runs each installed program with
# --list-looks, without a screen or VELMO_DATA_DIR, and checks that it lists
# every factory look of LOOKS from the data folder beside it. Without that
# folder it must say where it looked and end with 1. The program speaks
# English here, whatever the machine's language.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${ROOT})
file(GLOB looks ${LOOKS}/*.f1s)
list(LENGTH looks look_count)

function(install_into prefix destdir)
    foreach(component program data doc)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env --unset=DESTDIR ${destdir}
                ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} --component ${component}
            RESULT_VARIABLE result OUTPUT_QUIET)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "installing ${component} into ${destdir}${prefix} failed: ${result}")
        endif()
    endforeach()
endfunction()

function(list_looks program)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=VELMO_DATA_DIR --unset=QT_QPA_PLATFORM
            --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=LANGUAGE LC_ALL=C.UTF-8
            HOME=${ROOT}/home XDG_CONFIG_HOME=${ROOT}/home/config XDG_DATA_HOME=${ROOT}/home/data
            ${program} --list-looks
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
    set(result "${result}" PARENT_SCOPE)
    set(out "${out}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

# The program at <root><prefix> lists every look from <root><prefix>'s data folder.
function(check_lists root prefix)
    list_looks(${root}${prefix}/${BINDIR}/velmo)
    file(REAL_PATH ${root}${prefix}/${DATADIR}/${PRODUCT_FOLDER}/ColorFilm folder)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${root}${prefix}: --list-looks ended with ${result}:\n${out}${err}")
    endif()
    string(REGEX REPLACE "\n$" "" out "${out}")
    string(REPLACE "\n" ";" lines "${out}")
    list(POP_FRONT lines heading)
    list(LENGTH lines listed)
    if(NOT heading STREQUAL "Factory looks in ${folder}:" OR NOT listed EQUAL look_count
       OR NOT "Neutral" IN_LIST lines OR NOT "Film: Teal" IN_LIST lines)
        message(FATAL_ERROR "${root}${prefix} lists ${listed} of ${look_count} looks:\n${out}")
    endif()
    message(STATUS "${root}${prefix}: ${listed} looks from ${folder}")
endfunction()

install_into(${ROOT}/first "")
install_into(${ROOT}/second/opt/velmo "")
# A packager stages the installation and runs the staged program.
install_into(/usr DESTDIR=${ROOT}/stage)
check_lists("" ${ROOT}/first)
check_lists("" ${ROOT}/second/opt/velmo)
check_lists(${ROOT}/stage /usr)
if(NOT EXISTS ${ROOT}/first/${DATADIR}/${README_FOLDER}/README.md)
    message(FATAL_ERROR "the README was not installed beside the program")
endif()

# Without its data folder the program says so, and where to install it. An
# installation for the prefix the program was built for would be found instead.
if(NOT IS_DIRECTORY ${BUILT_FOR}/${PRODUCT_FOLDER})
    file(REMOVE_RECURSE ${ROOT}/first/${DATADIR}/${PRODUCT_FOLDER})
    list_looks(${ROOT}/first/${BINDIR}/velmo)
    file(REAL_PATH ${ROOT}/first/${DATADIR} data)
    string(FIND "${err}" "cannot find its data folder. It looked for ${data}/${PRODUCT_FOLDER}"
        named)
    string(FIND "${err}" "the install step puts it into ${data}/${PRODUCT_FOLDER}." remedy)
    if(NOT result EQUAL 1 OR named EQUAL -1 OR remedy EQUAL -1 OR NOT out STREQUAL "")
        message(FATAL_ERROR "without its data folder: ${result}\n${out}${err}")
    endif()
endif()
