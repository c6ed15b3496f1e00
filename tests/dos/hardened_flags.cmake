# Configures the host build as a hardened distribution would leave it: CXXFLAGS full of hardening
# plus -O0 -g, a Debug build type, the sanitizers on, and a g++ that turns the same hardening on
# by default. Passes when the DOS build of that tree gives REQUESTR.COM and INFOSCRN.COM byte for
# byte as REFERENCE (the normal build's) holds them. Run by ctest with -P.
set(hardening -fstack-protector-strong -fcf-protection=full -fPIE -D_FORTIFY_SOURCE=3
              -fstack-clash-protection)
list(JOIN hardening " " hardening)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/bin)
file(WRITE ${WORK}/bin/g++ "#!/bin/sh\nexec ${GXX} ${hardening} \"$@\"\n")
file(CHMOD ${WORK}/bin/g++ PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{PATH} "${WORK}/bin:$ENV{PATH}")
set(ENV{CXXFLAGS} "${hardening} -O0 -g")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(failed)
    message(FATAL_ERROR "${what} failed:\n${output}")
  endif()
endfunction()
run("the configuration" ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/tree -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DBUILD_TESTING=OFF)
run("the DOS build" ${CMAKE_COMMAND} --build ${WORK}/tree --target dos_programs --parallel 4)
foreach(com REQUESTR.COM INFOSCRN.COM)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/tree/dos/${com}
                          ${REFERENCE}/${com} RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${com} of the hardened build differs from the normal build's")
  endif()
endforeach()
