# The DOS build: tiny-model .COM files for real mode, compiled from the same sources as the host
# programs with g++ -m16, linked by ld with machine/dos/link.ld and cut to a flat image by objcopy.
# Each program's size is printed when it is built (this file run as a script does that).

if(CMAKE_SCRIPT_MODE_FILE)
  file(SIZE ${COM} size)
  get_filename_component(name ${COM} NAME)
  message("${name}: ${size} bytes")
  return()
endif()

find_program(DOS_LD ld REQUIRED)
find_program(DOS_OBJCOPY objcopy REQUIRED)

# Freestanding real-mode code: 32-bit operand prefixes (so a 386 or later), no library of the
# compiler's own, no start-up but ours, every function and object in its own section so that
# the linker drops what nothing calls. Arguments go in EAX, EDX and ECX (-mregparm=3): every
# function is compiled here with the same convention, GCC's own calls to memcpy and memset
# included, and the start-up and interrupt handlers call nothing that takes arguments.
set(DOS_COMPILE_OPTIONS
  -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -nostdlib -fno-pic
  -fno-asynchronous-unwind-tables -fno-threadsafe-statics -mpreferred-stack-boundary=2
  -ffunction-sections -fdata-sections -fomit-frame-pointer -mregparm=3 -Wall -Wextra -Werror)
file(GLOB DOS_MACHINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/machine/dos/*.cpp)
set(DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/machine/dos/link.ld)
set(DOS_OUTPUT_DIR ${CMAKE_BINARY_DIR}/dos)

# add_dos_program(NAME ENTRY <source defining ProgramEntry> LIBRARIES <host library targets>)
# makes build/dos/NAME.COM from the entry source, the sources of the host libraries (generated
# ones included) and machine/dos.
function(add_dos_program NAME)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "ENTRY" "LIBRARIES")
  set(sources ${ARG_ENTRY} ${DOS_MACHINE_SOURCES})
  set(include_dirs)
  foreach(library ${ARG_LIBRARIES})
    get_target_property(library_sources ${library} SOURCES)
    get_target_property(source_dir ${library} SOURCE_DIR)
    get_target_property(binary_dir ${library} BINARY_DIR)
    foreach(source ${library_sources})
      if(NOT source MATCHES "\\.(cpp|cc)$")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${source})
        if(EXISTS ${source_dir}/${source})
          set(source ${source_dir}/${source})
        else()
          set(source ${binary_dir}/${source})
        endif()
      endif()
      list(APPEND sources ${source})
    endforeach()
    get_target_property(dirs ${library} INTERFACE_INCLUDE_DIRECTORIES)
    if(dirs)
      list(APPEND include_dirs ${dirs})
    endif()
  endforeach()

  set(objects dos_${NAME}_objects)
  add_library(${objects} OBJECT ${sources})
  # Only the DOS options: none of the host's (sanitizers, build type's optimisation) stay.
  set_target_properties(${objects} PROPERTIES COMPILE_OPTIONS "${DOS_COMPILE_OPTIONS}")
  target_include_directories(${objects} PRIVATE ${include_dirs})
  # The host libraries' targets generate their generated sources.
  if(ARG_LIBRARIES)
    add_dependencies(${objects} ${ARG_LIBRARIES})
  endif()

  set(elf ${DOS_OUTPUT_DIR}/${NAME}.elf)
  set(com ${DOS_OUTPUT_DIR}/${NAME}.COM)
  add_custom_command(OUTPUT ${com}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DOS_OUTPUT_DIR}
    COMMAND ${DOS_LD} -m elf_i386 -T ${DOS_LINKER_SCRIPT} --gc-sections --no-warn-rwx-segments
            -Map=${DOS_OUTPUT_DIR}/${NAME}.map -o ${elf} $<TARGET_OBJECTS:${objects}>
    COMMAND ${DOS_OBJCOPY} -O binary ${elf} ${com}
    COMMAND ${CMAKE_COMMAND} -DCOM=${com} -P ${CMAKE_SOURCE_DIR}/cmake/dos.cmake
    DEPENDS ${objects} $<TARGET_OBJECTS:${objects}> ${DOS_LINKER_SCRIPT}
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(dos_${NAME} ALL DEPENDS ${com})
endfunction()

if(TARGET display)
  add_dos_program(SMOKE ENTRY ${CMAKE_SOURCE_DIR}/tests/dos/smoke_program.cpp LIBRARIES display)
  add_dos_program(DELAY ENTRY ${CMAKE_SOURCE_DIR}/bench/dos_delay.cpp LIBRARIES display)
endif()
add_dos_program(VECTORS ENTRY ${CMAKE_SOURCE_DIR}/tests/dos/vectors_program.cpp)
if(TARGET requester_core AND EXISTS ${CMAKE_SOURCE_DIR}/requester/main.cpp)
  set(requester_libraries requester_core display)
  if(TARGET requester_assets)
    list(APPEND requester_libraries requester_assets)
  endif()
  add_dos_program(REQUESTR ENTRY ${CMAKE_SOURCE_DIR}/requester/main.cpp
                  LIBRARIES ${requester_libraries})
endif()
if(TARGET infoscreen_core AND EXISTS ${CMAKE_SOURCE_DIR}/infoscreen/main.cpp)
  add_dos_program(INFOSCRN ENTRY ${CMAKE_SOURCE_DIR}/infoscreen/main.cpp
                  LIBRARIES infoscreen_core display)
endif()

# What the DOS link refuses: a global constructor, and GCC's helpers for 64-bit arithmetic.
if(TARGET dos_SMOKE)
  set(refusal_cases
    "constructor|a global needs a constructor"
    "division|undefined reference to `__udivdi3'")
  foreach(refusal ${refusal_cases})
    string(REPLACE "|" ";" refusal ${refusal})
    list(GET refusal 0 name)
    list(GET refusal 1 expected)
    string(REPLACE ";" " " options "${DOS_COMPILE_OPTIONS}")
    add_test(NAME DosLink.Refuses_${name}
      COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER} -DLD=${DOS_LD} -DOPTIONS=${options}
              -DROOT=${CMAKE_SOURCE_DIR} -DSCRIPT=${DOS_LINKER_SCRIPT}
              "-DMACHINE_OBJECTS=$<JOIN:$<FILTER:$<TARGET_OBJECTS:dos_SMOKE_objects>,INCLUDE,machine/dos/>, >"
              -DSOURCE=${CMAKE_SOURCE_DIR}/tests/dos/link_refusal_${name}.cpp
              -DWORK=${CMAKE_BINARY_DIR}/tests/dos/link_refusal -DEXPECTED=${expected}
              -P ${CMAKE_SOURCE_DIR}/tests/dos/link_refusal.cmake)
    set_tests_properties(DosLink.Refuses_${name} PROPERTIES LABELS dos)
  endforeach()
endif()
