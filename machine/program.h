// What a program gives the machine it runs on: its entry and its global data.
#pragma once

// Global data of the programs. It starts zeroed when a program is loaded: on DOS the start-up
// code clears it with BSS, on the emulated PC the loader clears the section before each run.
#define PROGRAM_DATA __attribute__((section("program_data")))

// A function that start-up code written in assembler calls, under a plain assembler name of its
// own: link-time optimisation keeps it whole and under that name although no C++ code calls it.
// (GCC's whole-program optimisation needs externally_visible for that; compilers that do not
// know the attribute keep a used function's name as it is.)
#if __has_attribute(externally_visible)
#define CALLED_BY_START_UP __attribute__((used, externally_visible))
#else
#define CALLED_BY_START_UP __attribute__((used))
#endif

// The program's own first step, defined once by each program (requester/main.cpp,
// infoscreen/main.cpp) and called by the machine's start-up once the console may start.
CALLED_BY_START_UP void ProgramEntry() __asm__("program_entry");
