# The Windows package: a .zip whose top folder holds what a Windows user needs (the preset puts
# the programs there too): river.html, README.txt and README.ja.txt, the manuals as text, and the
# sample avatars that README.txt's example converts. The Windows texts are written at build time
# with CR LF line ends, the Japanese one and the manuals with a UTF-8 byte order mark.
set(RIVER_WINDOWS_TEXTS)
function(river_windows_text out in)
  set(extra ${ARGN})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/windows/${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${in} -DOUT=${CMAKE_BINARY_DIR}/windows/${out}
      -DVERSION=${PROJECT_VERSION} ${extra} -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    DEPENDS ${in} ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    COMMENT "Writing ${out} for Windows"
    VERBATIM)
  set(RIVER_WINDOWS_TEXTS ${RIVER_WINDOWS_TEXTS} ${CMAKE_BINARY_DIR}/windows/${out} PARENT_SCOPE)
endfunction()

river_windows_text(README.txt ${PROJECT_SOURCE_DIR}/windows/README.txt)
river_windows_text(README.ja.txt ${PROJECT_SOURCE_DIR}/windows/README.ja.txt -DBOM=ON)
if(RIVER_GROFF)
  foreach(page ${RIVER_MANUAL_PAGES})
    get_filename_component(name ${page} NAME_WE)
    river_windows_text(${name}-manual.txt ${PROJECT_SOURCE_DIR}/man/${page}
      -DGROFF=${RIVER_GROFF} -DBOM=ON)
  endforeach()
else()
  message(WARNING "groff not found: the Windows zip is made without the manuals")
endif()
add_custom_target(windows_texts ALL DEPENDS ${RIVER_WINDOWS_TEXTS})

install(FILES ${RIVER_WINDOWS_TEXTS} DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/examples/head.avb ${PROJECT_SOURCE_DIR}/examples/body.avb
  DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "river-${PROJECT_VERSION}-win64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
