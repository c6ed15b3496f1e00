# The .COM files of the DOS build tree (cmake/dos-toolchain.cmake): each program's objects linked
# with machine/dos/link.ld and cut to a flat image by objcopy; its size is printed when it is
# built, and a program over its size limit fails its build (this file run as a script does both).
# The link runs through g++ with the compiler's flags, so that the link-time optimisation sees the
# whole program as one unit (and the start-up's assembly the functions it calls under their
# names) before ld lays it out.

if(CMAKE_SCRIPT_MODE_FILE)
  file(SIZE ${COM} size)
  get_filename_component(name ${COM} NAME)
  if(LIMIT AND size GREATER LIMIT)
    file(REMOVE ${COM})
    message(FATAL_ERROR "${name}: ${size} bytes, over its limit of ${LIMIT}")
  endif()
  message("${name}: ${size} bytes")
  return()
endif()

# add_dos_program(NAME ENTRY <source defining ProgramEntry> [LIBRARIES <libraries>]
#                 [SIZE_LIMIT <bytes>] [EXCLUDE_FROM_ALL])
# makes NAME.COM in the top of the build tree: the start-up, the entry, machine/dos, then each
# library before the ones it links. The start-up is compiled for each program, as it names the
# program when it refuses a processor before the 386. The size limit goes to NAME.limit beside
# the .COM too, for bench/dos_sizes.
function(add_dos_program NAME)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "EXCLUDE_FROM_ALL" "ENTRY;SIZE_LIMIT" "LIBRARIES")
  set(start ${NAME}_start)
  add_library(${start} OBJECT ${PROJECT_SOURCE_DIR}/machine/dos/start.cpp)
  target_link_libraries(${start} PRIVATE machine)
  target_compile_definitions(${start} PRIVATE DOS_PROGRAM_NAME=${NAME})
  set(entry ${NAME}_entry)
  add_library(${entry} OBJECT ${ARG_ENTRY})
  target_link_libraries(${entry} PRIVATE machine ${ARG_LIBRARIES})

  set(linked ${start} ${entry} machine_dos)
  set(queue ${ARG_LIBRARIES})
  while(queue)
    list(POP_FRONT queue library)
    get_target_property(type ${library} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" AND NOT library IN_LIST linked)
      list(APPEND linked ${library})
      get_target_property(links ${library} LINK_LIBRARIES)
      if(links)
        list(APPEND queue ${links})
      endif()
    endif()
  endwhile()
  set(objects)
  foreach(target ${linked})
    list(APPEND objects $<TARGET_OBJECTS:${target}>)
  endforeach()

  set(script ${PROJECT_SOURCE_DIR}/machine/dos/link.ld)
  set(elf ${PROJECT_BINARY_DIR}/${NAME}.elf)
  set(com ${PROJECT_BINARY_DIR}/${NAME}.COM)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
  add_custom_command(OUTPUT ${com}
    COMMAND ${CMAKE_CXX_COMPILER} ${flags} -Wall -Wextra -Werror -flto-partition=one -no-pie
            -Wl,-m,elf_i386 -Wl,-T,${script} -Wl,--gc-sections -Wl,--no-warn-rwx-segments
            -Wl,--build-id=none -Wl,-Map=${PROJECT_BINARY_DIR}/${NAME}.map -o ${elf} ${objects}
    COMMAND ${CMAKE_OBJCOPY} -O binary ${elf} ${com}
    COMMAND ${CMAKE_COMMAND} -DCOM=${com} -DLIMIT=${ARG_SIZE_LIMIT}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    DEPENDS ${linked} ${objects} ${script}
    COMMAND_EXPAND_LISTS VERBATIM)
  set(all ALL)
  if(ARG_EXCLUDE_FROM_ALL)
    set(all)
  endif()
  add_custom_target(${NAME} ${all} DEPENDS ${com})
  if(ARG_SIZE_LIMIT)
    file(WRITE ${PROJECT_BINARY_DIR}/${NAME}.limit "${ARG_SIZE_LIMIT}\n")
  endif()
endfunction()
