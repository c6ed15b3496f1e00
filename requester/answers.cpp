#include "requester/answers.h"

#include "machine/machine.h"

PROGRAM_DATA Answers answers;
PROGRAM_DATA uint8_t finishFlag;
