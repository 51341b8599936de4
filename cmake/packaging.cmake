# Installation of the manual pages and the copyright file, and packaging with CPack: a .deb
# package on Linux, an archive elsewhere. The package holds whatever `cmake --install` puts in
# place: bin/river, bin/avbinfo, share/man/man1/river.1 and avbinfo.1 (both compressed, as
# Debian wants them, when gzip is at hand) and share/doc/river/copyright. The Windows zip holds
# the manuals as text instead (package_win32.cmake).
include(GNUInstallDirs)

set(RIVER_MANUAL_PAGES river.1 avbinfo.1)
find_program(RIVER_GZIP gzip)
set(RIVER_MANPAGE_FILES)
foreach(page ${RIVER_MANUAL_PAGES})
  if(RIVER_GZIP)
    set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${compressed}
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/man/${page} ${CMAKE_BINARY_DIR}/man/${page}
      COMMAND ${RIVER_GZIP} -9 -n -f ${CMAKE_BINARY_DIR}/man/${page}
      DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}
      COMMENT "Compressing the manual page ${page}"
      VERBATIM)
    list(APPEND RIVER_MANPAGE_FILES ${compressed})
  else()
    list(APPEND RIVER_MANPAGE_FILES ${PROJECT_SOURCE_DIR}/man/${page})
  endif()
endforeach()
# Built by default; the demo builds it by name beside the two programs, so that its build folder
# can be installed.
add_custom_target(manpages ALL DEPENDS ${RIVER_MANPAGE_FILES})
if(NOT WIN32)
  install(FILES ${RIVER_MANPAGE_FILES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# Each page must format without a single warning: for print, on a terminal of 80 columns as man
# shows it there (its default 78 and the full 80), and at 72, where a line too long to break or
# to fill warns.
find_program(RIVER_GROFF groff)
if(RIVER_BUILD_TESTS AND RIVER_GROFF)
  foreach(page ${RIVER_MANUAL_PAGES})
    add_test(NAME manpage_${page}_formats_without_warnings
      COMMAND ${RIVER_GROFF} -man -ww -z ${PROJECT_SOURCE_DIR}/man/${page})
    set_tests_properties(manpage_${page}_formats_without_warnings PROPERTIES
      FAIL_REGULAR_EXPRESSION "warning|error|:[0-9]+:")
    foreach(width 72 78 80)
      set(test manpage_${page}_formats_without_warnings_at_${width}_columns)
      add_test(NAME ${test}
        COMMAND ${RIVER_GROFF} -man -Tutf8 -ww -rLL=${width}n -z ${PROJECT_SOURCE_DIR}/man/${page})
      set_tests_properties(${test} PROPERTIES FAIL_REGULAR_EXPRESSION "warning|error|:[0-9]+:")
    endforeach()
  endforeach()
endif()

# The project maintains its own package; a distributor sets their own name here.
set(RIVER_PACKAGE_MAINTAINER "The river project"
  CACHE STRING "Maintainer field of the .deb package")

set(CPACK_PACKAGE_NAME river)
set(CPACK_PACKAGE_VENDOR "The river project")
set(CPACK_PACKAGE_CONTACT "${RIVER_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converter of AVB avatar files to the two-table form")
set(CPACK_PACKAGE_DESCRIPTION
  "river splits AVB avatar files of the single-table form into a header file and Windows \
bitmaps, and builds a head and a body into one AVB of the two-table form. Easy mode does both \
in one run; an existing AVB is replaced only once the new one is complete.")
set(CPACK_PACKAGE_FILE_NAME "river-${PROJECT_VERSION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/out/")

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
elseif(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/package_win32.cmake)
else()
  set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RIVER_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies on the C and C++ runtime libraries are found by dpkg-shlibdeps when it is
# installed (package dpkg-dev).
find_program(RIVER_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(RIVER_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)

# What `cmake --install` and the .deb put in place.
if(RIVER_BUILD_TESTS AND NOT WIN32)
  find_program(RIVER_DPKG_DEB dpkg-deb)
  set(RIVER_INSTALL_TEST_DEB "")
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND RIVER_DPKG_DEB)
    set(RIVER_INSTALL_TEST_DEB ${RIVER_DPKG_DEB})
  endif()
  add_test(NAME install_puts_programs_pages_and_copyright_in_place
    COMMAND ${CMAKE_COMMAND} -DBINARY_DIR=${CMAKE_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
      -DWORK=${CMAKE_BINARY_DIR}/install_test -DGZIP=${RIVER_GZIP} -DDPKG_DEB=${RIVER_INSTALL_TEST_DEB}
      -DCPACK=${CMAKE_CPACK_COMMAND} -DWEB_PAGE=${RIVER_WEB_PAGE}
      -P ${PROJECT_SOURCE_DIR}/tests/install_test.cmake)
endif()
