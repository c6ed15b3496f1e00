// The answers record: everything the operator fills in on the form, kept for the whole run.
// The widgets change its fields in place; the request file is written from it.
#pragma once

#include <stdint.h>

#include "display/counted_string.h"

// Strings hold the characters as typed (code page 437, letters in the case typed). The tick
// lists hold 1 (ticked) or 0; index 0 is the first option of a list.
struct Answers {
    CountedString handle;
    CountedString boardName;
    CountedString boardNumber;  // digits only
    CountedString voiceNumber;  // digits only
    CountedString realName;
    uint16_t kinds[3];   // ansi, ascii, vga
    uint16_t extras[3];  // login ansi, advert logo, the third item
    CountedString thirdItemName;
    CountedString artist;
    CountedString info[8];  // free lines of further information
};

extern Answers answers;

// 1 once the operator has pressed Esc in any widget; nothing sets it back to 0.
extern uint8_t finishFlag;
