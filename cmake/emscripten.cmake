# Toolchain of the wasm preset: emscripten's own toolchain file, wherever the emscripten on the
# PATH keeps it (Debian's package, or an emsdk whose environment is set up).
find_program(RIVER_EM_CONFIG em-config)
if(NOT RIVER_EM_CONFIG)
  message(FATAL_ERROR "emscripten's em-config is not on the PATH (Debian: apt-get install emscripten)")
endif()
execute_process(COMMAND ${RIVER_EM_CONFIG} EMSCRIPTEN_ROOT
  OUTPUT_VARIABLE RIVER_EMSCRIPTEN_ROOT OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS "${RIVER_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
  message(FATAL_ERROR "emscripten's toolchain file was not found under '${RIVER_EMSCRIPTEN_ROOT}'")
endif()
include("${RIVER_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")

# river ends a run from deep inside a build by an exception, which must be caught.
string(APPEND CMAKE_CXX_FLAGS_INIT " -fexceptions")
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -fexceptions")
