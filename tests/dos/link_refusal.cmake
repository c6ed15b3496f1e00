# Builds TARGET in the DOS build tree TREE; passes when its link fails with EXPECTED in its
# messages. Run by ctest with -P.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${TREE} --target ${TARGET}
                RESULT_VARIABLE built OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(built EQUAL 0)
  message(FATAL_ERROR "${TARGET} linked, but should not: ${EXPECTED}")
endif()
string(FIND "${output}${errors}" "${EXPECTED}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the link of ${TARGET} failed without \"${EXPECTED}\":\n${output}${errors}")
endif()
