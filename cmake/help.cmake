# Packs the help pages of help/ into tabulorhelp.zip beside the tabulor executable, where the
# program unpacks them at start-up. Rebuilt whenever a page changes.
file(GLOB tabulor_help_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/help/*.htm)
set(tabulor_help_zip ${CMAKE_BINARY_DIR}/tabulorhelp.zip)
find_program(TABULOR_ZIP zip)
find_program(TABULOR_PYTHON3 python3)
if(TABULOR_ZIP)
  set(tabulor_help_cmd ${CMAKE_COMMAND} -E rm -f ${tabulor_help_zip}
      COMMAND ${TABULOR_ZIP} -q -X -j ${tabulor_help_zip} ${tabulor_help_pages})
elseif(TABULOR_PYTHON3)
  set(tabulor_help_cmd ${CMAKE_COMMAND} -E rm -f ${tabulor_help_zip}
      COMMAND ${TABULOR_PYTHON3} -c
      "import sys,zipfile,os; z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED); [z.write(p, os.path.basename(p)) for p in sys.argv[2:]]; z.close()"
      ${tabulor_help_zip} ${tabulor_help_pages})
else()
  message(FATAL_ERROR "Building the help archive needs the zip command (scripts/setup installs it) or python3")
endif()
add_custom_command(OUTPUT ${tabulor_help_zip}
  COMMAND ${tabulor_help_cmd}
  DEPENDS ${tabulor_help_pages}
  COMMENT "Packing the help pages into tabulorhelp.zip"
  VERBATIM)
add_custom_target(tabulor_help ALL DEPENDS ${tabulor_help_zip})
add_dependencies(tabulor tabulor_help)
