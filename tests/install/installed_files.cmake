# installed_files.cmake - compare_installed_files(PREFIX OUT FILE...): the files below an
# install prefix must be exactly FILE... (relative to PREFIX); OUT gets the difference, or
# nothing. stand_in_files(OUT AT): the stand-in meshes and their texture, below AT.
function(compare_installed_files prefix out)
  set(expected ${ARGN})
  list(SORT expected)
  file(GLOB_RECURSE installed RELATIVE "${prefix}" "${prefix}/*")
  list(SORT installed)
  set(difference "")
  if(NOT installed STREQUAL expected)
    string(REPLACE ";" "\n  " got "${installed}")
    string(REPLACE ";" "\n  " want "${expected}")
    set(difference "installed files:\n  ${got}\nwanted:\n  ${want}\n")
  endif()
  set(${out} "${difference}" PARENT_SCOPE)
endfunction()

function(stand_in_files out at)
  set(files "")
  foreach(f Meshes/KVT_TRS/kvt_trs34.msh Meshes/KVT_TRS/kvt_trs6.msh Meshes/KVT_TRS/kvt_trs5.msh
            Meshes/KVT_TRS/kvt_trsarm.msh Textures/KVT_TRS/kvt_trs_blanket.dds)
    list(APPEND files "${at}${f}")
  endforeach()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()
