# make_seeds.cmake - one fuzz target's seed corpus: copies the files it is given into OUT,
# each named by its path below the source folder (folders joined by '_').
#   cmake -DOUT=... -DFILES="a|b|..." -DSOURCE=... -P make_seeds.cmake
foreach(var OUT FILES SOURCE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_seeds.cmake: ${var} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
string(REPLACE "|" ";" FILES "${FILES}")
foreach(f IN LISTS FILES)
  file(RELATIVE_PATH name "${SOURCE}" "${f}")
  string(REPLACE "/" "_" name "${name}")
  string(REPLACE " " "_" name "${name}")
  file(COPY_FILE "${f}" "${OUT}/${name}")
endforeach()
