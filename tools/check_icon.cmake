# Runs make_icon (TOOL) into WRITTEN and fails unless that file equals COMMITTED byte for byte.
execute_process(COMMAND ${TOOL} ${WRITTEN} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_icon failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WRITTEN} ${COMMITTED}
  RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} is not what make_icon writes: build the target icon")
endif()
