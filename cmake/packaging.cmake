# Installation of river's manual page and packaging with CPack: a .deb package on Linux, an
# archive elsewhere. The package holds whatever `cmake --install` puts in place, among it
# bin/river and share/man/man1/river.1 (compressed, as Debian wants it, when gzip is at hand).
include(GNUInstallDirs)

find_program(RIVER_GZIP gzip)
if(RIVER_GZIP)
  set(RIVER_MANPAGE ${CMAKE_BINARY_DIR}/man/river.1.gz)
  add_custom_command(OUTPUT ${RIVER_MANPAGE}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/man/river.1 ${CMAKE_BINARY_DIR}/man/river.1
    COMMAND ${RIVER_GZIP} -9 -n -f ${CMAKE_BINARY_DIR}/man/river.1
    DEPENDS ${PROJECT_SOURCE_DIR}/man/river.1
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(manpage ALL DEPENDS ${RIVER_MANPAGE})
else()
  set(RIVER_MANPAGE ${PROJECT_SOURCE_DIR}/man/river.1)
endif()
install(FILES ${RIVER_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The page must format without a single warning.
find_program(RIVER_GROFF groff)
if(RIVER_BUILD_TESTS AND RIVER_GROFF)
  add_test(NAME manpage_formats_without_warnings
    COMMAND ${RIVER_GROFF} -man -ww -z ${PROJECT_SOURCE_DIR}/man/river.1)
  set_tests_properties(manpage_formats_without_warnings PROPERTIES
    FAIL_REGULAR_EXPRESSION "warning|error|:[0-9]+:")
endif()

set(RIVER_PACKAGE_MAINTAINER "river developers <river-dev@example.org>"
  CACHE STRING "Maintainer field of the .deb package")

set(CPACK_PACKAGE_NAME river)
set(CPACK_PACKAGE_VENDOR "river developers")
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
