# Writes a text file as Windows editors read it: lines ending in CR LF and, with BOM set, a UTF-8
# byte order mark first, so that Notepad takes it for UTF-8. The text is IN with @PROJECT_VERSION@
# filled in from VERSION, or, with GROFF set, the manual page IN rendered as plain text.
#   cmake -DIN=... -DOUT=... [-DVERSION=...] [-DGROFF=...] [-DBOM=ON] -P windows_text.cmake
if(GROFF)
  # No hyphenation: a word is found by searching for it. Lines too long to break are allowed.
  execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou -rHY=0 -Wbreak ${IN}
    OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff could not render ${IN}")
  endif()
else()
  file(READ ${IN} text)
  set(PROJECT_VERSION ${VERSION})
  string(CONFIGURE "${text}" text @ONLY)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
set(bom "")
if(BOM)
  string(ASCII 239 187 191 bom)
endif()
file(WRITE ${OUT} "${bom}${text}")
