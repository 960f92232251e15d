# check_sdk_install.cmake - what `cmake --install` of the build for the real host lays out:
# exactly the simulator's own folders, so that the prefix is copied over the simulator's.
#   cmake -DSOURCE=... -DSDK=PATH-TO-SDK-INCLUDE -DCXX=x86_64-w64-mingw32-g++ -DWORK=... -P check_sdk_install.cmake
# A cross build is configured against a copy of the SDK folder; the plug-ins cannot be
# linked here, so each gets a placeholder file where the build would leave its DLL.
foreach(var SOURCE SDK CXX WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_sdk_install.cmake: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/sdk")
file(COPY "${SDK}/" DESTINATION "${WORK}/sdk/include")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}/build" -DCMAKE_SYSTEM_NAME=Windows
  -DCMAKE_CXX_COMPILER=${CXX} -DTRUSS_HOST_SDK=${WORK}/sdk
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the build for the real host does not configure: ${err}")
endif()
set(plugins kvt_trs34 kvt_trs6 kvt_trs5 TRSArrayMFD)
foreach(plugin IN LISTS plugins)
  file(WRITE "${WORK}/build/Modules/${plugin}.dll" "placeholder\n")
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${WORK}/build" --prefix "${WORK}/prefix"
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/../install/installed_files.cmake")
stand_in_files(meshes "")
compare_installed_files("${WORK}/prefix" difference ${meshes}
  Modules/kvt_trs34.dll Modules/kvt_trs6.dll Modules/kvt_trs5.dll Modules/TRSArrayMFD.dll
  Config/Vessels/kvt_trs34.cfg Config/Vessels/kvt_trs6.cfg Config/Vessels/kvt_trs5.cfg Config/Vessels/TrussArm.cfg
  "Scenarios/Truss in orbit.scn" Scenarios/truss-demo.scn)
if(difference)
  message(FATAL_ERROR "${difference}")
endif()
