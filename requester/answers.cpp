/*
 * Gives the record and the finish flag their single storage, in program data.
 */
#include "requester/answers.h"

#include "machine/program.h"

PROGRAM_DATA Answers answers;
PROGRAM_DATA uint8_t finishFlag;
