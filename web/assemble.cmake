# Puts river.html together: the page with its style (the page's, then that of Replace), its
# script (the language tables, the collector's hint, the bitmap writer and the section of
# Replace, then the page's code) and, as the worker's source, the WebAssembly build (its module
# inlined) followed by the collector's hint, the worker's code and its part for Replace.
#   cmake -DSOURCE_DIR=web -DENGINE=river_wasm.js -DOUTPUT=river.html -P assemble.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${SOURCE_DIR}/page.html" page)
file(READ "${SOURCE_DIR}/style.css" style)
file(READ "${SOURCE_DIR}/edit.css" edit_style)
string(APPEND style "${edit_style}")
file(READ "${SOURCE_DIR}/texts.js" texts)
file(READ "${SOURCE_DIR}/collect.js" collect)
file(READ "${SOURCE_DIR}/bitmap_write.js" bitmaps)
file(READ "${SOURCE_DIR}/edit.js" edit)
file(READ "${SOURCE_DIR}/page.js" script)
string(PREPEND script "${texts}\n" "${collect}\n" "${bitmaps}\n" "${edit}\n")
file(READ "${ENGINE}" engine)
file(READ "${SOURCE_DIR}/worker.js" worker)
file(READ "${SOURCE_DIR}/edit_worker.js" edit_worker)
string(APPEND engine "\n" "${collect}" "\n" "${worker}" "\n" "${edit_worker}")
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
