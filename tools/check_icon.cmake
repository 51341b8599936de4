# Runs make_icon (TOOL) into WRITTEN and fails unless that file equals COMMITTED byte for byte
# and holds the sizes below.
execute_process(COMMAND ${TOOL} ${WRITTEN} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_icon failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WRITTEN} ${COMMITTED}
  RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} is not what make_icon writes: build the target icon")
endif()
# Its directory lists the four sizes Explorer shows, so that it scales none: 16, 32, 48 and 256
# pixels square (256 written as 0), each of 32-bit pixels.
file(READ ${COMMITTED} directory LIMIT 70 HEX)
string(SUBSTRING "${directory}" 8 4 count)
if(NOT count STREQUAL "0400")
  message(FATAL_ERROR "${COMMITTED} holds ${count} (hex, little-endian) images, not 4")
endif()
set(at 12)
foreach(size 10 20 30 00)
  string(SUBSTRING "${directory}" ${at} 4 square)
  math(EXPR bits "${at} + 12")
  string(SUBSTRING "${directory}" ${bits} 4 depth)
  if(NOT square STREQUAL "${size}${size}" OR NOT depth STREQUAL "2000")
    message(FATAL_ERROR "${COMMITTED}: an image of ${square} (hex) pixels and ${depth} bits where ${size}${size} and 2000 belong")
  endif()
  math(EXPR at "${at} + 32")
endforeach()
