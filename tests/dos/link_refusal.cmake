# Compiles SOURCE with the DOS options and links it with the machine layer's objects and linker
# script; passes when the link fails with EXPECTED in its messages. Run by ctest with -P.
separate_arguments(options UNIX_COMMAND "${OPTIONS}")
get_filename_component(object ${SOURCE} NAME_WE)
set(object ${WORK}/${object}.o)
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CXX} ${options} -I${ROOT} -c ${SOURCE} -o ${object}
                RESULT_VARIABLE compiled ERROR_VARIABLE compile_errors)
if(NOT compiled EQUAL 0)
  message(FATAL_ERROR "${SOURCE} does not compile:\n${compile_errors}")
endif()
separate_arguments(machine_objects UNIX_COMMAND "${MACHINE_OBJECTS}")
execute_process(COMMAND ${LD} -m elf_i386 -T ${SCRIPT} --gc-sections --no-warn-rwx-segments
                        -o ${WORK}/refused.elf ${object} ${machine_objects}
                RESULT_VARIABLE linked ERROR_VARIABLE link_errors OUTPUT_VARIABLE link_output)
if(linked EQUAL 0)
  message(FATAL_ERROR "${SOURCE} linked, but should not: ${EXPECTED}")
endif()
string(FIND "${link_errors}${link_output}" "${EXPECTED}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the link failed without \"${EXPECTED}\":\n${link_errors}${link_output}")
endif()
