# Installs the build BUILD into a fresh prefix under WORK and checks what the desktop takes from
# it: every desktop entry passes desktop-file-validate (VALIDATE_DESKTOP) without a word and
# starts an installed program under the icon theme's name of an installed icon, every AppStream
# metainfo file passes `appstreamcli validate --no-net` (APPSTREAMCLI), and every icon is a PNG
# of the size its folder names. Run by ctest with -P.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}
                RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
  message(FATAL_ERROR "the install failed:\n${output}")
endif()

file(GLOB entries ${WORK}/share/applications/*.desktop)
file(GLOB metainfo ${WORK}/share/metainfo/*.metainfo.xml)
file(GLOB_RECURSE icons ${WORK}/share/icons/*.png)
if(NOT entries OR NOT metainfo OR NOT icons)
  message(FATAL_ERROR "missing: entries ${entries}, metainfo ${metainfo}, icons ${icons}")
endif()

foreach(entry ${entries})
  execute_process(COMMAND ${VALIDATE_DESKTOP} ${entry} RESULT_VARIABLE failed
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(failed OR output)
    message(FATAL_ERROR "desktop-file-validate ${entry}:\n${output}")
  endif()
  file(STRINGS ${entry} exec REGEX "^Exec=")
  file(STRINGS ${entry} icon REGEX "^Icon=")
  string(REGEX REPLACE "^Exec=([^ ]*).*" "\\1" exec "${exec}")
  string(REGEX REPLACE "^Icon=" "" icon "${icon}")
  if(NOT EXISTS ${WORK}/bin/${exec})
    message(FATAL_ERROR "${entry} starts ${exec}, which is not installed")
  endif()
  file(GLOB named ${WORK}/share/icons/hicolor/*/apps/${icon}.png)
  if(NOT named)
    message(FATAL_ERROR "${entry} names the icon ${icon}, which is not installed")
  endif()
endforeach()

foreach(file ${metainfo})
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${file} RESULT_VARIABLE failed
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(failed)
    message(FATAL_ERROR "appstreamcli validate --no-net ${file}:\n${output}")
  endif()
endforeach()

# A PNG's width and height are the big-endian words at bytes 16 and 20.
foreach(icon ${icons})
  string(REGEX MATCH "/([0-9]+)x([0-9]+)/apps/" size "${icon}")
  set(side ${CMAKE_MATCH_1})
  file(READ ${icon} header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 signature)
  string(SUBSTRING "${header}" 32 8 width)
  string(SUBSTRING "${header}" 40 8 height)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL side OR NOT height EQUAL side)
    message(FATAL_ERROR "${icon} is no ${side}x${side} PNG (${width}x${height})")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
