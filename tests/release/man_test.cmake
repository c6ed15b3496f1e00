# Installs the build BUILD into a fresh prefix under WORK and renders every manual page installed,
# the links among them too, with `man -l` (MAN) and every groff warning on: each must render
# without a warning and name its program in its NAME section. Run by ctest with -P.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}
                RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
  message(FATAL_ERROR "the install failed:\n${output}")
endif()
file(GLOB pages ${WORK}/share/man/man1/*.1.gz)
list(LENGTH pages count)
if(count EQUAL 0)
  message(FATAL_ERROR "no manual pages installed")
endif()
foreach(page ${pages})
  get_filename_component(program ${page} NAME)
  string(REPLACE ".1.gz" "" program ${program})
  # In the C locale, as plain ASCII: a hyphen is "-". Groff's warnings "w" are every one of them
  # ("all" leaves out an undefined macro).
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C MANWIDTH=80 ${MAN} --warnings=w -l
                          ${page}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE text ERROR_VARIABLE warnings)
  if(failed OR warnings)
    message(FATAL_ERROR "man -l ${page}:\n${warnings}")
  endif()
  string(REGEX MATCH "NAME\n[^\n]*" name "${text}")
  if(NOT name MATCHES "[ ,]${program}[ ,]")
    message(FATAL_ERROR "${page} does not name ${program}: ${name}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
