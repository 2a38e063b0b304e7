# cmake -DCHECK=<CheckLayerIncludes.cmake> -DWORK_DIR=<scratch folder> -P LayerIncludeForms.cmake
#
# The layering check catches a lower subsystem that includes a higher one
# whichever way the include is written, and only then: a subsystem below,
# the subsystem's own headers, system and Qt headers and a commented-out
# include pass.
cmake_minimum_required(VERSION 3.25)

set(tree "${WORK_DIR}/src")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${tree}/effects/layers" "${tree}/pipelines")
file(WRITE "${WORK_DIR}/LayerLinks.cmake" "set(layer_subsystems platform imaging framework host effects pipelines)\n")

# effects builds on framework, imaging and platform, not on host.
set(caught
    "#include \"host/Quoted.h\""
    "#include <host/Angled.h>"
    "  #include \"host/Indented.h\""
    "\t#include <host/Tabbed.h>"
    "# include \"host/HashApart.h\""
    "  #  include\t<host/Spaced.h>"
    "#include\"host/Unspaced.h\""
    "#include \"../host/Climbing.h\""
    "#include \"src/host/FromTheRoot.h\"")
set(passed
    "#include <QString>"
    "#include <QtCore/QStringList>"
    "#include <sys/stat.h>"
    "#include <memory>"
    "#include \"effects/Own.h\""
    "#include <framework/Below.h>"
    "  #include \"imaging/IndentedBelow.h\""
    "// #include \"host/Commented.h\""
    "#include \"SameFolder.h\"")
set(lines ${caught} ${passed})
list(JOIN lines "\n" text)
file(WRITE "${tree}/effects/Forms.cpp" "${text}\n")
# A subsystem's own subfolders are its code too.
file(WRITE "${tree}/effects/layers/Nested.cpp" "#include \"host/FromASubfolder.h\"\n")
# The higher layer may include the lower one in any form.
file(WRITE "${tree}/pipelines/Upward.h" "#include <effects/Fine.h>\n  # include \"host/Fine.h\"\n")

execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${tree} -DLINKS=${WORK_DIR}/LayerLinks.cmake
                        -P "${CHECK}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(faults "")
if(result EQUAL 0)
    string(APPEND faults "\n  the check passed")
endif()
foreach(line IN LISTS caught)
    string(FIND "${output}" "Forms.cpp: ${line}\n" at)
    if(at LESS 0)
        string(APPEND faults "\n  not caught: ${line}")
    endif()
endforeach()
foreach(line IN LISTS passed)
    string(FIND "${output}" "${line}" at)
    if(at GREATER_EQUAL 0)
        string(APPEND faults "\n  wrongly caught: ${line}")
    endif()
endforeach()
string(FIND "${output}" "Nested.cpp: #include \"host/FromASubfolder.h\"" at)
if(at LESS 0)
    string(APPEND faults "\n  not caught: an include in a subfolder of effects")
endif()
string(FIND "${output}" "Upward.h" at)
if(at GREATER_EQUAL 0)
    string(APPEND faults "\n  wrongly caught: an include of a lower subsystem in pipelines")
endif()
if(faults)
    message(FATAL_ERROR "The layering check misreads include lines:${faults}\nIts output:\n${output}")
endif()
