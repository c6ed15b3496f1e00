# Packs the build BUILD with `cpack -G DEB` (CPACK) into WORK, checks the package's dependencies
# (found by dpkg-shlibdeps) and contents, unpacks it into a fresh root with `dpkg -x` and runs
# programs from there: `requester --version` and a whole session of infoscreen-headless. Run by
# ctest with -P.
file(REMOVE_RECURSE ${WORK})
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(COMMAND ${CMAKE_COMMAND} -E env CMAKE_BUILD_PARALLEL_LEVEL=${cores}
                        ${CPACK} -G DEB --config ${BUILD}/CPackConfig.cmake -B ${WORK}/package
                RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
  message(FATAL_ERROR "cpack -G DEB failed:\n${output}")
endif()
file(GLOB deb ${WORK}/package/dalvek96_${VERSION}_*.deb)
list(LENGTH deb count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "no one package dalvek96_${VERSION}_ARCH.deb in ${WORK}/package: ${deb}")
endif()

function(run result what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE output
                  ERROR_VARIABLE error)
  if(failed)
    message(FATAL_ERROR "${what} failed:\n${output}${error}")
  endif()
  set(${result} "${output}" PARENT_SCOPE)
endfunction()

# What the programs link to, each a package of its own.
run(depends "dpkg-deb -f" dpkg-deb -f ${deb} Depends)
foreach(library libc6 libsdl2-2.0-0 libpng16-16 libtinfo6)
  if(NOT depends MATCHES "(^|, )${library}( |,|$)")
    message(FATAL_ERROR "the package does not depend on ${library}: ${depends}")
  endif()
endforeach()

run(contents "dpkg-deb -c" dpkg-deb -c ${deb})
foreach(file usr/bin/requester usr/bin/infoscreen-window usr/bin/infoscreen-headless
             usr/share/man/man1/requester.1.gz usr/share/man/man1/infoscreen.1.gz
             usr/share/applications/org.dalvek96.requester.desktop
             usr/share/metainfo/org.dalvek96.infoscreen.metainfo.xml
             usr/share/icons/hicolor/48x48/apps/org.dalvek96.requester.png
             usr/share/dalvek96/dos/REQUESTR.COM usr/share/dalvek96/dos/INFOSCRN.COM)
  string(REPLACE "." "\\." pattern "${file}")
  if(NOT contents MATCHES " \\./${pattern}( |\n)")
    message(FATAL_ERROR "the package holds no ${file}:\n${contents}")
  endif()
endforeach()
if(contents MATCHES "FILE_ID\\.DIZ")
  message(FATAL_ERROR "the DOS archive's description is in the package")
endif()

run(ignored "dpkg -x" dpkg -x ${deb} ${WORK}/root)
set(bin ${WORK}/root/usr/bin)
run(version "requester --version" ${bin}/requester --version)
if(NOT version STREQUAL "requester ${VERSION}\n")
  message(FATAL_ERROR "requester --version says: ${version}")
endif()
file(MAKE_DIRECTORY ${WORK}/drive)
run(session "infoscreen-headless" ${bin}/infoscreen-headless --drive ${WORK}/drive
    --key-script "@100 \"x\"" --snapshot 14:${WORK}/info.png)
if(NOT session STREQUAL "exit code 0\n" OR NOT EXISTS ${WORK}/info.png)
  message(FATAL_ERROR "infoscreen-headless from the package: ${session}")
endif()
file(REMOVE_RECURSE ${WORK})
