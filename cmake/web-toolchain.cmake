# The web build tree: the programs on the emulated PC in a web page each, compiled to
# WebAssembly by Emscripten (emcc, em++). The host build drives such a tree in build/web (the
# top-level CMakeLists.txt); by hand:
#   cmake -S . -B build-web --toolchain cmake/web-toolchain.cmake && cmake --build build-web
set(MACHINE emulated)
set(FRONT_END web)

find_program(EMCONFIG em-config REQUIRED)
execute_process(COMMAND ${EMCONFIG} EMSCRIPTEN_ROOT OUTPUT_VARIABLE emscripten_root
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${EMCONFIG} FROZEN_CACHE OUTPUT_VARIABLE emscripten_frozen_cache
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# What emcc runs with. A system-wide installation whose libraries come built (Debian's: its
# cache frozen) is only read; any other keeps the libraries it builds in this tree, so that
# nothing is written outside it, whoever builds. Emscripten's own JavaScript tools need the
# acorn parser, which Debian installs where Debian's Node.js looks and a Node.js of another
# packaging does not.
set(web_environment)
if(NOT emscripten_frozen_cache STREQUAL "True")
  set(web_cache ${CMAKE_BINARY_DIR}/emscripten-cache)
  list(APPEND web_environment EM_CACHE=${web_cache})
  set(ENV{EM_CACHE} ${web_cache})  # for em-config in Emscripten's own toolchain file below
endif()
find_program(NODE node REQUIRED)
execute_process(COMMAND ${NODE} -e "require('acorn')" RESULT_VARIABLE acorn_missing
                OUTPUT_QUIET ERROR_QUIET)
if(acorn_missing AND EXISTS /usr/share/nodejs/acorn)
  list(APPEND web_environment NODE_PATH=/usr/share/nodejs)
endif()
if(web_environment)
  foreach(step COMPILER_LAUNCHER LINKER_LAUNCHER)
    set(CMAKE_CXX_${step} ${CMAKE_COMMAND} -E env ${web_environment})
  endforeach()
endif()

include(${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)

# These are all the compiler flags: CXXFLAGS from the environment and a build type's flags do
# not count. Size before speed (the page is what a visitor downloads), exceptions as the
# emulated PC throws them (a program's end, a DOS abort). GCC's externally_visible, which keeps
# the functions that the DOS start-up calls through link-time optimisation, means nothing to
# Emscripten's clang, which would warn that it ignores it.
set(CMAKE_CXX_FLAGS "-Oz -fexceptions -Wno-unknown-attributes" CACHE STRING
    "The web build's compiler flags" FORCE)
foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
  set(CMAKE_CXX_FLAGS_${config} "" CACHE STRING "None: the web build has one set of flags" FORCE)
endforeach()
