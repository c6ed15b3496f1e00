# Makes the pictures of docs/ again (docs/pictures.cmake) into WORK and checks that each picture
# in docs/ (DOCS) has its command and still shows, dot for dot, what the build BUILD draws now.
# COMPARE is ImageMagick's compare. Run by ctest with -P.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -DBUILD=${BUILD} -DOUT=${WORK}/pictures -DWORK=${WORK}
                        -P ${DOCS}/pictures.cmake
                RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
  message(FATAL_ERROR "making the pictures failed:\n${output}")
endif()
file(GLOB pictures RELATIVE ${DOCS} ${DOCS}/*.png)
file(GLOB made RELATIVE ${WORK}/pictures ${WORK}/pictures/*.png)
# The web page's picture needs the web tree, which a build without Emscripten leaves out.
if(NOT EXISTS ${WORK}/pictures/page.png)
  list(REMOVE_ITEM pictures page.png)
endif()
if(NOT pictures STREQUAL made)
  message(FATAL_ERROR "docs/ holds ${pictures}, and the commands make ${made}")
endif()
set(stale "")
foreach(picture ${pictures})
  # The number of dots that differ, on standard error; the exit code 1 when any does.
  execute_process(COMMAND ${COMPARE} -metric AE ${DOCS}/${picture} ${WORK}/pictures/${picture}
                          null: RESULT_VARIABLE different ERROR_VARIABLE dots)
  if(different)
    string(STRIP "${dots}" dots)
    list(APPEND stale "${picture} (${dots} dots)")
  endif()
endforeach()
if(stale)
  message(FATAL_ERROR "these pictures in docs/ differ from what the programs draw now: ${stale}; "
                      "cmake --build build --target docs-pictures makes them again")
endif()
file(REMOVE_RECURSE ${WORK})
