# check_layers.cmake - which folder's code may include which: every quoted #include of the
# project's own code names a header of a folder it may use (the table in
# docs/developer-guide.md), and the host library names no array protocol code, no HUD
# text of a segment and no module.
#   cmake -DSOURCE=... -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED SOURCE)
  message(FATAL_ERROR "check_layers.cmake: SOURCE is not set")
endif()

# Each folder and the folders whose headers it may include (its own first).
set(layers
  "host|host"
  "protocol|protocol host"
  "segment/common|segment/common protocol host"
  "segment/arrays|segment/arrays segment/common protocol host"
  "segment/p34|segment/p34 segment/arrays segment/common protocol host"
  "segment/p6|segment/p6 segment/arrays segment/common protocol host"
  "segment/p5|segment/p5 segment/common protocol host"
  "segment/testing|segment/testing segment/arrays segment/common protocol host"
  "display|display protocol host"
  "hostsim/host|hostsim/host host"
  "hostsim/tools|hostsim/tools hostsim/host protocol host"
  "hostsim/runner|hostsim/runner hostsim/tools hostsim/host host"
  "hostsim/testing|hostsim/testing hostsim/runner hostsim/host host"
  "tools/meshgen|tools/meshgen hostsim/host host"
  "fuzz|fuzz hostsim/runner hostsim/tools hostsim/host protocol host")

# The folder of each header included by its bare name (module code and host/).
foreach(layer IN LISTS layers)
  string(REPLACE "|" ";" parts "${layer}")
  list(GET parts 0 folder)
  file(GLOB headers RELATIVE "${SOURCE}/${folder}" "${SOURCE}/${folder}/*.h")
  foreach(h IN LISTS headers)
    set(home_${h} "${folder}")
  endforeach()
endforeach()

set(problems "")
foreach(layer IN LISTS layers)
  string(REPLACE "|" ";" parts "${layer}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  string(REPLACE " " ";" allowed "${allowed}")
  file(GLOB sources "${SOURCE}/${folder}/*.h" "${SOURCE}/${folder}/*.cpp")
  foreach(file IN LISTS sources)
    file(RELATIVE_PATH name "${SOURCE}" "${file}")
    file(STRINGS "${file}" includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
      if(header MATCHES "^(hostsim/[a-z]+)/")
        set(home "${CMAKE_MATCH_1}")
      elseif(DEFINED home_${header})
        set(home "${home_${header}}")
      else()
        string(APPEND problems "${name}: \"${header}\" is no header of the project's folders\n")
        continue()
      endif()
      if(NOT home IN_LIST allowed)
        string(APPEND problems "${name}: includes \"${header}\" of ${home}/, which ${folder}/ may not use\n")
      endif()
    endforeach()
  endforeach()
endforeach()

# The host library knows no module: no query code, no segment's HUD label, no module name.
file(GLOB host_sources "${SOURCE}/hostsim/host/*.h" "${SOURCE}/hostsim/host/*.cpp")
foreach(file IN LISTS host_sources)
  file(RELATIVE_PATH name "${SOURCE}" "${file}")
  file(STRINGS "${file}" hits REGEX "230[0-6]|Panels:|kvt_trs|TRSArrayMFD|ArrayProtocol")
  foreach(hit IN LISTS hits)
    string(STRIP "${hit}" hit)
    string(APPEND problems "${name}: the host library names a module's protocol or name: ${hit}\n")
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
