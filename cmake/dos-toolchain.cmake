# The DOS build tree: the programs as tiny-model .COM files for real mode (386 or later), built
# from the same sources as the host programs over machine/dos. The host build drives such a tree
# in build/dos (the top-level CMakeLists.txt); by hand:
#   cmake -S . -B build-dos --toolchain cmake/dos-toolchain.cmake && cmake --build build-dos
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
# Nothing links without our start-up and linker script, so the compiler checks build a library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(MACHINE dos)

# Freestanding real-mode code: 32-bit operand prefixes (so a 386 or later), no library of the
# compiler's own, no start-up but ours, every function and object in its own section so that
# the linker drops what nothing calls. Arguments go in EAX, EDX and ECX (-mregparm=3): every
# function is compiled here with the same convention, GCC's own calls to memcpy and memset
# included, and the start-up and interrupt handlers call nothing that takes arguments. Size comes
# before speed everywhere (-Oz), the whole program is optimised again at the link (-flto;
# cmake/dos.cmake links through g++), and data keeps the alignment of its type, not the 32 bytes
# that GCC gives large arrays for speed (-malign-data=abi).
# What a compiler may turn on by default is turned off: a stack protector (it reads %gs and calls
# __stack_chk_fail), CET's end-branch marks, position-independent code, stack-clash probes,
# fortified library calls, the C++ library's assertions, unwind tables.
set(dos_flags
  -m16 -march=i386 -Oz -ffreestanding -fno-exceptions -fno-rtti -nostdlib
  -fno-asynchronous-unwind-tables -fno-threadsafe-statics -mpreferred-stack-boundary=2
  -ffunction-sections -fdata-sections -fomit-frame-pointer -mregparm=3 -malign-data=abi -flto
  -fno-stack-protector -fcf-protection=none -fno-pie -fno-pic -fno-stack-clash-protection
  -U_FORTIFY_SOURCE -U_GLIBCXX_ASSERTIONS)
string(REPLACE ";" " " dos_flags "${dos_flags}")
# These are all the flags: CXXFLAGS from the environment and a build type's flags do not count.
set(CMAKE_CXX_FLAGS "${dos_flags}" CACHE STRING "The DOS build's compiler flags" FORCE)
foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
  set(CMAKE_CXX_FLAGS_${config} "" CACHE STRING "None: the DOS build has one set of flags" FORCE)
endforeach()
