# Puts river.html together: the page with its style (the page's, that of Replace, then that of a
# collection), its script (the page's modules joined by esbuild) and, as the worker's source, the
# WebAssembly build (its module inlined) followed by the worker's modules joined by esbuild.
#   cmake -DSOURCE_DIR=web -DENGINE=river_wasm.js -DSCRIPT=page.bundle.js
#         -DWORKER=worker.bundle.js -DOUTPUT=river.html -P assemble.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${SOURCE_DIR}/page.html" page)
file(READ "${SOURCE_DIR}/style.css" style)
file(READ "${SOURCE_DIR}/edit.css" edit_style)
file(READ "${SOURCE_DIR}/collection/collection.css" collection_style)
string(APPEND style "${edit_style}" "${collection_style}")
file(READ "${SCRIPT}" script)
file(READ "${ENGINE}" engine)
file(READ "${WORKER}" worker)
string(APPEND engine "\n" "${worker}")
# Text inside a script element ends at the first "</script"; neither part may hold one.
foreach(part engine script)
  string(TOLOWER "${${part}}" lower)
  string(FIND "${lower}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the ${part} of the page holds </script")
  endif()
endforeach()
string(REPLACE "/*@STYLE@*/" "${style}" page "${page}")
string(REPLACE "/*@SCRIPT@*/" "${script}" page "${page}")
string(REPLACE "/*@ENGINE@*/" "${engine}" page "${page}")
file(WRITE "${OUTPUT}.part" "${page}")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
