# Configures the host build with another compiler (COMPILER, clang++), warnings as errors as
# always, and builds the six Linux programs in the release configuration that an install or a
# package builds (link-time optimisation, the C++ run time linked in). Passes when every program
# builds and the info screen's headless program then runs a whole session to exit code 0. Run
# by ctest with -P.
file(REMOVE_RECURSE ${WORK})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(failed)
    message(FATAL_ERROR "${what} failed:\n${output}")
  endif()
endfunction()
# CXXFLAGS from the environment would be flags of the caller's compiler.
unset(ENV{CXXFLAGS})
run("the configuration" ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${COMPILER} -DSANITIZE=OFF -DBUILD_TESTING=OFF)
set(programs requester infoscreen)
foreach(program requester infoscreen)
  list(APPEND programs ${program}-window ${program}-headless)
endforeach()
run("the build" ${CMAKE_COMMAND} --build ${WORK} --target ${programs} --parallel 4)
run("a session of infoscreen-headless" ${WORK}/infoscreen/infoscreen-headless
    --key-script "@100 \"x\"")
file(REMOVE_RECURSE ${WORK})
