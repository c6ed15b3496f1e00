# The DOSBox tests' and benchmarks' own programs, and two that the link must refuse: included by
# the DOS build tree, which makes each NAME.COM beside REQUESTR.COM.
set(here ${CMAKE_CURRENT_LIST_DIR})
add_dos_program(SMOKE ENTRY ${here}/smoke_program.cpp LIBRARIES display)
add_dos_program(VECTORS ENTRY ${here}/vectors_program.cpp LIBRARIES display)
add_dos_program(TICKWAIT ENTRY ${here}/tick_wait_program.cpp LIBRARIES display)
add_dos_program(CRITERR ENTRY ${here}/critical_error_program.cpp LIBRARIES display)
add_dos_program(CURSOR ENTRY ${here}/cursor_program.cpp)
add_dos_program(DELAY ENTRY ${PROJECT_SOURCE_DIR}/bench/dos_delay.cpp
                LIBRARIES display)
foreach(refused constructor division)
  add_dos_program(REFUSED_${refused} ENTRY ${here}/link_refusal_${refused}.cpp
                  EXCLUDE_FROM_ALL)
endforeach()
