# check_script.cmake - runs one hostsim script test and compares what it printed.
#   cmake -DHOSTSIM=... -DROOT=... -DCLASSES=... -DMESHES=... -DOUT=... -DSCRIPT=NAME.hss -P check_script.cmake
# hostsim runs in ROOT with MESHES as its last mesh folder.
# NAME.hss: must exit 0 and print exactly NAME.expected; when a NAME.stderr is there too,
#   stderr must have as many lines as it, each ending with its line, where stderr's ROOT
#   is written <root> (stderr names the script and the files it read by whole paths).
# NAME.fail.hss: must exit 1 (or N, when NAME.fail.expected begins with a line "exit N"), and
#   every other line of NAME.fail.expected must appear in what it wrote to stderr; when a
#   NAME.fail.out is there too, stdout must equal it.
# NAME.files / NAME.fail.files (optional): the files the script left in its output folder, one a line, sorted.
# A first script line "# hostsim-options: ..." passes those options to hostsim.
foreach(var HOSTSIM ROOT CLASSES MESHES OUT SCRIPT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_script.cmake: ${var} is not set")
  endif()
endforeach()

string(REGEX REPLACE "\\.hss$" "" base "${SCRIPT}")
string(REGEX MATCH "\\.fail$" failing "${base}")

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")

set(options "")
file(STRINGS "${SCRIPT}" first LIMIT_COUNT 1)
if(first MATCHES "^# hostsim-options:(.*)$")
  separate_arguments(options UNIX_COMMAND "${CMAKE_MATCH_1}")
endif()

execute_process(
  COMMAND "${HOSTSIM}" --root "${ROOT}" --classes "${CLASSES}" --out "${OUT}" ${options} --meshes "${MESHES}" "${SCRIPT}"
  WORKING_DIRECTORY "${ROOT}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
file(WRITE "${OUT}.stdout" "${out}")
file(WRITE "${OUT}.stderr" "${err}")

set(problems "")
if(failing)
  set(want_status 1)
  file(STRINGS "${base}.expected" wanted)
  list(GET wanted 0 head)
  if(head MATCHES "^exit ([0-9]+)$")
    set(want_status ${CMAKE_MATCH_1})
    list(REMOVE_AT wanted 0)
  endif()
  if(NOT status STREQUAL want_status)
    string(APPEND problems "exit status ${status}, wanted ${want_status}\n")
  endif()
  foreach(text IN LISTS wanted)
    string(FIND "${err}" "${text}" at)
    if(text AND at EQUAL -1)
      string(APPEND problems "stderr lacks: ${text}\n")
    endif()
  endforeach()
  set(expected_out "${base}.out")
else()
  if(NOT status EQUAL 0)
    string(APPEND problems "exit status ${status}, wanted 0\n")
  endif()
  set(expected_out "${base}.expected")
endif()

if(NOT failing AND EXISTS "${base}.stderr")
  file(STRINGS "${base}.stderr" want_err)
  string(REPLACE "${ROOT}" "<root>" got_err "${err}")
  string(REGEX REPLACE "\n$" "" got_err "${got_err}")
  string(REPLACE "\n" ";" got_err "${got_err}")
  list(LENGTH want_err want_count)
  list(LENGTH got_err got_count)
  if(NOT want_count EQUAL got_count)
    string(APPEND problems "stderr has ${got_count} lines, wanted ${want_count} (${base}.stderr)\n")
  else()
    foreach(text got IN ZIP_LISTS want_err got_err)
      string(LENGTH "${text}" n)
      string(LENGTH "${got}" m)
      set(tail "")
      if(m GREATER_EQUAL n)
        math(EXPR from "${m} - ${n}")
        string(SUBSTRING "${got}" ${from} -1 tail)
      endif()
      if(NOT tail STREQUAL text)
        string(APPEND problems "stderr line \"${got}\" does not end with \"${text}\"\n")
      endif()
    endforeach()
  endif()
endif()

if(EXISTS "${expected_out}")
  file(READ "${expected_out}" want)
  if(NOT out STREQUAL want)
    execute_process(COMMAND diff -u "${expected_out}" "${OUT}.stdout" OUTPUT_VARIABLE delta)
    string(APPEND problems "stdout differs from ${expected_out}:\n${delta}")
  endif()
elseif(NOT failing)
  string(APPEND problems "missing ${expected_out}\n")
endif()

if(EXISTS "${base}.files")
  file(GLOB_RECURSE left RELATIVE "${OUT}" "${OUT}/*")
  list(SORT left)
  string(REPLACE ";" "\n" left "${left}")
  file(READ "${base}.files" want_files)
  string(STRIP "${want_files}" want_files)
  if(NOT left STREQUAL want_files)
    string(APPEND problems "files left in the output folder:\n${left}\nwanted:\n${want_files}\n")
  endif()
endif()

if(problems)
  message("stderr:\n${err}")
  message(FATAL_ERROR "${SCRIPT}:\n${problems}")
endif()
