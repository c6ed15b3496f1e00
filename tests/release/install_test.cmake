# Installs the build BUILD into a fresh prefix under WORK and checks that it holds the two
# terminal programs, the two window programs, the two .COM files of DOS (the DOS build tree) and,
# when WEB names the web build tree, the two web pages, and nothing else: no headless runner,
# tool or test. Run by ctest with -P.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}
                RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
  message(FATAL_ERROR "the install failed:\n${output}")
endif()
file(GLOB_RECURSE installed RELATIVE ${WORK} LIST_DIRECTORIES false ${WORK}/*)
list(SORT installed)
set(expected bin/infoscreen bin/infoscreen-window bin/requester bin/requester-window
             share/dalvek96/dos/INFOSCRN.COM share/dalvek96/dos/REQUESTR.COM)
set(pages)
if(WEB)
  set(pages requester.html infoscreen.html)
  list(APPEND expected share/dalvek96/web/infoscreen.html share/dalvek96/web/requester.html)
endif()
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed: ${installed}\nexpected: ${expected}")
endif()
foreach(program requester infoscreen requester-window infoscreen-window)
  execute_process(COMMAND test -x ${WORK}/bin/${program} RESULT_VARIABLE not_executable)
  if(not_executable)
    message(FATAL_ERROR "bin/${program} is not executable")
  endif()
endforeach()
foreach(com REQUESTR.COM INFOSCRN.COM)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/share/dalvek96/dos/${com}
                          ${DOS}/${com} RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "the installed ${com} is not the one that the build made")
  endif()
endforeach()
foreach(page ${pages})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/share/dalvek96/web/${page}
                          ${WEB}/${page} RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "the installed ${page} is not the one that the build made")
  endif()
endforeach()
