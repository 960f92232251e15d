# check_demo.cmake - runs the truss demo with a 60 s main run and checks what it wrote:
# every picture (the truss pictures drawn from the three segments' meshes), the CSV (its
# columns and one full row per sample), the summary table, the viewer page (its data, the
# meshes found) and the saved scenario, which a second hostsim run loads and queries.
#   cmake -DHOSTSIM=... -DROOT=<source> -DOUT=<folder> -P check_demo.cmake
foreach(var HOSTSIM ROOT OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_demo.cmake: ${var} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE "${OUT}")

execute_process(
  COMMAND "${HOSTSIM}" --root "${ROOT}" --out "${OUT}" --span 60 --summary "${ROOT}/Scenarios/truss-demo.hss"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the demo failed (${status}):\n${err}")
endif()

set(problems "")
set(truss_pictures truss-stowed.png truss-deploying.png truss-tracking.png truss-tracking-close.png
    truss-shadow.png)
foreach(f display-stowed.svg display-deploying.svg display-page0-tracking.svg display-page1-tracking.svg
          display-page0-shadow.svg p34-hud-deploying.svg p34-hud-tracking.svg p6-hud-tracking.svg
          p34-hud-shadow.svg truss-power.svg truss-power.csv summary.txt truss-view.html truss-demo-end.scn
          ${truss_pictures})
  if(NOT EXISTS "${OUT}/${f}")
    string(APPEND problems "missing ${f}\n")
  elseif(f MATCHES "\\.svg$")
    file(READ "${OUT}/${f}" svg)
    if(NOT svg MATCHES "^<\\?xml[^\n]*\n<svg .*</svg>\n$")
      string(APPEND problems "${f} is no whole SVG picture\n")
    endif()
  elseif(f MATCHES "\\.png$")
    # The PNG signature, then the header chunk's width and height: 900 x 600.
    file(READ "${OUT}/${f}" head LIMIT 24 HEX)
    if(NOT head MATCHES "^89504e470d0a1a0a0000000d494844520000038400000258$")
      string(APPEND problems "${f} is no PNG picture of 900 x 600 pixels: ${head}\n")
    endif()
  endif()
  string(FIND "${err}" "${f}" listed)
  if(listed EQUAL -1)
    string(APPEND problems "the summary does not list ${f}\n")
  endif()
endforeach()

# Each truss picture drew the three segments from their stand-in meshes, none as a mark.
list(LENGTH truss_pictures pictures)
foreach(mesh kvt_trs34 kvt_trs5 kvt_trs6)
  string(REGEX MATCHALL "mesh 0 KVT_TRS/${mesh} [0-9]+ triangles" drawn "${out}")
  list(LENGTH drawn count)
  if(NOT count EQUAL pictures)
    string(APPEND problems "${mesh} drawn from its mesh in ${count} of the ${pictures} truss pictures\n")
  endif()
endforeach()
if(out MATCHES "\n[^\n]* mark\n")
  string(APPEND problems "a truss picture shows a vessel as a mark\n")
endif()

# The CSV: time and four columns per array segment; every row as many numeric fields,
# time rising by the 10 s interval. 360 + 300 + 2200 + 60 s is 2920 s: 293 rows.
file(STRINGS "${OUT}/truss-power.csv" rows)
list(POP_FRONT rows header)
set(want_header "time_s,P34_ab_kw,P34_cd_kw,P34_power_w,P34_sunlit,P6_ab_kw,P6_cd_kw,P6_power_w,P6_sunlit")
if(NOT header STREQUAL want_header)
  string(APPEND problems "CSV header: ${header}\n")
endif()
list(LENGTH rows count)
if(NOT count EQUAL 293)
  string(APPEND problems "CSV rows: ${count}, wanted 293\n")
endif()
set(number "-?[0-9]+(\\.[0-9]+)?")
set(expected_time 0)
set(shadowed 0)
foreach(row IN LISTS rows)
  if(NOT row MATCHES "^${number},${number},${number},${number},${number},${number},${number},${number},${number}$")
    string(APPEND problems "CSV row does not parse: ${row}\n")
    break()
  endif()
  string(REPLACE "," ";" fields "${row}")
  list(GET fields 0 t)
  list(GET fields 4 sunlit)
  if(NOT t STREQUAL "${expected_time}.000")
    string(APPEND problems "CSV row at ${t}, wanted ${expected_time}.000\n")
    break()
  endif()
  if(sunlit STREQUAL "0.0000")
    math(EXPR shadowed "${shadowed} + 1")
  endif()
  math(EXPR expected_time "${expected_time} + 10")
endforeach()
if(shadowed EQUAL 0)
  string(APPEND problems "the CSV shows no time in the Earth's shadow\n")
endif()

# The viewer: every sample of the three vessels, with their meshes and the blankets'
# texture; the template's data marker filled (the page itself is checked in a browser by
# viewer.demo).
if(NOT err MATCHES "truss-view.html  run viewer, 293 samples of 3 vessels\n")
  string(APPEND problems "the summary's line of the viewer: ${err}\n")
endif()
file(READ "${OUT}/truss-view.html" page)
foreach(part "<script type=\"application/json\" id=\"run-data\">{" "\"format\":\"truss-run-view\""
             "\"name\":\"KVT_TRS/kvt_trs34\"" "\"name\":\"KVT_TRS/kvt_trs5\"" "\"name\":\"KVT_TRS/kvt_trs6\""
             "{\"height\":8,\"name\":\"KVT_TRS/kvt_trs_blanket.dds\",\"rgba\":\"")
  string(FIND "${page}" "${part}" found)
  if(found EQUAL -1)
    string(APPEND problems "truss-view.html lacks ${part}\n")
  endif()
endforeach()
foreach(part "@@RUN_DATA@@" "\"groups\":[],\"materials\":[]")
  string(FIND "${page}" "${part}" found)
  if(NOT found EQUAL -1)
    string(APPEND problems "truss-view.html holds ${part} (a data marker left, or a mesh without its file)\n")
  endif()
endforeach()

file(STRINGS "${OUT}/summary.txt" summary)
list(LENGTH summary lines)
if(NOT lines EQUAL 3 OR NOT summary MATCHES "P34 +Open +on +Stop" OR NOT summary MATCHES "P6 +Open +on +- +Stop")
  string(APPEND problems "summary table:\n${summary}\n")
endif()

# The saved scenario loads in a fresh run: both arrays open and tracking, the truss whole.
file(WRITE "${OUT}/reload.hss" "load truss-demo-end.scn
query P34 2301
expect 3
query P6 2302
expect 2
query P34 2306
expect 2
query P5 2306
expect 0
record start 10
run 20 0.05
record table
")
execute_process(
  COMMAND "${HOSTSIM}" --root "${ROOT}" --out "${OUT}" "${OUT}/reload.hss"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  string(APPEND problems "the saved scenario does not load back (${status}):\n${err}\n")
endif()

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
