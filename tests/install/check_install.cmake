# check_install.cmake - installs a build into PREFIX and checks what a user gets:
#   cmake -DBUILD=... -DSOURCE=... -DLIBDIR=lib -DPREFIX=... -DWORK=... -P check_install.cmake
# 1. exactly these files: bin/hostsim; LIBDIR/truss-segments/libhostsim.so and the four
#    plug-ins in its Modules/ (no test module); share/truss-segments/ with the class
#    files, the scenarios, the demo script, the stand-in meshes and their texture;
# 2. the installed hostsim, run from a folder that is no project root, finds its plug-ins
#    and the installed data: the demo flies (and writes its viewer page, with the
#    installed meshes and texture), "Truss in orbit" assembles and its picture draws
#    every segment and the arm with their installed meshes;
# 3. run from a folder that holds its own Config/Vessels/, that folder is the root.
foreach(var BUILD SOURCE LIBDIR PREFIX WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_install.cmake: ${var} is not set")
  endif()
endforeach()

set(problems "")
file(REMOVE_RECURSE "${PREFIX}" "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/installed_files.cmake")
set(data share/truss-segments)
stand_in_files(meshes "${data}/")
compare_installed_files("${PREFIX}" difference ${meshes}
  bin/hostsim
  ${LIBDIR}/truss-segments/libhostsim.so
  ${LIBDIR}/truss-segments/Modules/TRSArrayMFD.so
  ${LIBDIR}/truss-segments/Modules/kvt_trs34.so
  ${LIBDIR}/truss-segments/Modules/kvt_trs5.so
  ${LIBDIR}/truss-segments/Modules/kvt_trs6.so
  ${data}/Config/Vessels/TrussArm.cfg
  ${data}/Config/Vessels/kvt_trs34.cfg
  ${data}/Config/Vessels/kvt_trs5.cfg
  ${data}/Config/Vessels/kvt_trs6.cfg
  "${data}/Scenarios/Truss in orbit.scn"
  ${data}/Scenarios/truss-demo.hss
  ${data}/Scenarios/truss-demo.scn)
string(APPEND problems "${difference}")

# Runs the installed hostsim in a folder with a script; sets status and output.
function(run_installed folder)
  execute_process(COMMAND "${PREFIX}/bin/hostsim" ${ARGN}
    WORKING_DIRECTORY "${folder}" RESULT_VARIABLE run_status OUTPUT_VARIABLE run_out ERROR_VARIABLE run_err)
  set(status "${run_status}" PARENT_SCOPE)
  set(output "${run_out}${run_err}" PARENT_SCOPE)
endfunction()

run_installed("${WORK}" --out out --span 30 "${PREFIX}/${data}/Scenarios/truss-demo.hss")
if(NOT status EQUAL 0 OR NOT EXISTS "${WORK}/out/summary.txt")
  string(APPEND problems "the installed demo: exit status ${status}, no summary.txt\n${output}\n")
else()
  file(READ "${WORK}/out/summary.txt" summary)
  if(NOT summary MATCHES "P34 +Open" OR NOT summary MATCHES "P6 +Open")
    string(APPEND problems "the installed demo's summary lacks both array segments, open:\n${summary}\n")
  endif()
  # Its viewer page, from the template inside the program and the installed meshes and texture.
  file(READ "${WORK}/out/truss-view.html" page)
  string(FIND "${page}" "\"groups\":[],\"materials\":[],\"name\":\"KVT_TRS/kvt_trs34\"" empty)
  string(FIND "${page}" "\"name\":\"KVT_TRS/kvt_trs34\"" named)
  if(named EQUAL -1 OR NOT empty EQUAL -1)
    string(APPEND problems "the installed demo's viewer page lacks the P3/P4 mesh\n")
  endif()
  string(FIND "${page}" "\"name\":\"KVT_TRS/kvt_trs_blanket.dds\",\"rgba\":\"" texture)
  if(texture EQUAL -1)
    string(APPEND problems "the installed demo's viewer page lacks the installed blanket texture\n")
  endif()
endif()

file(WRITE "${WORK}/assemble.hss" [=[
load "Truss in orbit"
key P3P4 N
expect 1
query P3P4 2306
expect 2
view assembled.png top
]=])
run_installed("${WORK}" assemble.hss)
if(NOT status EQUAL 0)
  string(APPEND problems "\"Truss in orbit\" with the installed data: exit status ${status}\n${output}\n")
endif()
foreach(mesh kvt_trs34 kvt_trs5 kvt_trs6 kvt_trsarm)
  if(NOT output MATCHES "mesh 0 KVT_TRS/${mesh} [0-9]+ triangles")
    string(APPEND problems "the picture of \"Truss in orbit\" lacks the installed mesh ${mesh}:\n${output}\n")
  endif()
endforeach()

file(MAKE_DIRECTORY "${WORK}/own/Config/Vessels")
run_installed("${WORK}/own" ../assemble.hss)
if(status EQUAL 0 OR NOT output MATCHES "Truss in orbit")
  string(APPEND problems "a working folder with its own Config/Vessels/ is not the root: exit status ${status}\n${output}\n")
endif()

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
