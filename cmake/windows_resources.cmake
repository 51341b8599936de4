# Windows programs carry their icon (windows/river.ico, written by tools/make_icon) and a version
# resource with the project's version, name and a description; windres compiles both from
# windows/version.rc.in, filled in per program. Elsewhere this does nothing.
if(WIN32)
  enable_language(RC)
endif()

function(river_windows_resources target description)
  if(NOT WIN32)
    return()
  endif()
  set(RIVER_RC_NAME ${target})
  set(RIVER_RC_FILE ${target}.exe)
  set(RIVER_RC_DESCRIPTION "${description}")
  set(RIVER_RC_ICON ${PROJECT_SOURCE_DIR}/windows/river.ico)
  set(rc ${CMAKE_BINARY_DIR}/windows/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/windows/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${RIVER_RC_ICON})
endfunction()
