# Writes the asset manifest (KEY<TAB>PATH lines): every file of the built UI under its URL path,
# then the lines of the built-in data files. The manifest is rewritten only when a line or the
# content of a UI file changed (a signature of the contents is kept beside it), so that the
# asset table is repacked only then.
# usage: cmake -DUI_DIST=DIR -DDATA_MANIFEST=FILE -DOUT=FILE -P asset_manifest.cmake
if(NOT EXISTS "${UI_DIST}/index.html")
  message(FATAL_ERROR "the UI build left no ${UI_DIST}/index.html")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false "${UI_DIST}/*")
list(SORT files)
set(lines "")
set(signature "")
foreach(f IN LISTS files)
  file(RELATIVE_PATH rel "${UI_DIST}" "${f}")
  string(APPEND lines "/${rel}\t${f}\n")
  file(SHA256 "${f}" sum)
  string(APPEND signature "${rel} ${sum}\n")
endforeach()
file(READ "${DATA_MANIFEST}" data)
string(APPEND lines "${data}")
string(APPEND signature "${lines}")
set(old "")
if(EXISTS "${OUT}.sig" AND EXISTS "${OUT}")
  file(READ "${OUT}.sig" old)
endif()
if(NOT old STREQUAL signature)
  file(WRITE "${OUT}" "${lines}")
  file(WRITE "${OUT}.sig" "${signature}")
endif()
