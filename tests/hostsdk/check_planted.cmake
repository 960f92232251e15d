# check_planted.cmake - the host SDK checker cannot pass by hiding the project's own
# diagnostics: a copy of the source tree gets two planted sources, each breaking a
# declaration of the SDK that host/ declares alike, and the copy's checker must fail,
# naming each planted file and line.
#   cmake -DSOURCE=... -DSDK=PATH-TO-SDK-INCLUDE -DWORK=... -P check_planted.cmake
# display/Planted.cpp hands a string literal to a writable-text parameter: only a
# warning, so it fails only if -Werror reaches the project's code. segment/p5/Planted.cpp
# takes a VESSEL as VESSEL2 by dynamic_cast, which the SDK's non-polymorphic VESSEL refuses.
foreach(var SOURCE SDK WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_planted.cmake: ${var} is not set")
  endif()
endforeach()

# The tree without build folders, version control, or the folder this test works in.
set(tree "${WORK}/tree")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${tree}")
file(RELATIVE_PATH work_in_source "${SOURCE}" "${WORK}")
string(REGEX REPLACE "/.*" "" work_top "${work_in_source}")
file(GLOB entries RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "^(build.*|out|\\.git)$" AND NOT entry STREQUAL work_top)
    file(COPY "${SOURCE}/${entry}" DESTINATION "${tree}")
  endif()
endforeach()

file(WRITE "${tree}/display/Planted.cpp" [=[
// Planted.cpp - a display source that hands a string literal to a writable-text parameter.
#include "Orbitersdk.h"

OBJHANDLE PlantedLookup() { return oapiGetVesselByName("P34"); }
]=])
file(WRITE "${tree}/segment/p5/Planted.cpp" [=[
// Planted.cpp - a segment source that takes a VESSEL as VESSEL2 by dynamic_cast.
#include "Orbitersdk.h"

VESSEL2* PlantedCallbacks(VESSEL* v) { return dynamic_cast<VESSEL2*>(v); }
]=])
# Each plug-in states its sources: the planted ones join the display module and kvt_trs5.
file(APPEND "${tree}/display/CMakeLists.txt" "target_sources(TRSArrayMFD PRIVATE Planted.cpp)\n")
file(APPEND "${tree}/segment/CMakeLists.txt" "target_sources(kvt_trs5 PRIVATE p5/Planted.cpp)\n")

execute_process(COMMAND "${tree}/tools/check-host-sdk.sh" "${SDK}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
set(problems "")
if(NOT status EQUAL 1)
  string(APPEND problems "exit status ${status}, wanted 1\n")
endif()
foreach(wanted "display/Planted.cpp:4:[0-9]+: error:.*write-strings" "segment/p5/Planted.cpp:4:[0-9]+: error:.*dynamic_cast"
               "check-host-sdk: 2 of [0-9]+ compiles failed")
  if(NOT all MATCHES "${wanted}")
    string(APPEND problems "the output lacks ${wanted}\n")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${problems}--- the checker wrote:\n${all}")
endif()
