// Text colours and key codes the form widgets share.
#pragma once

#include <stdint.h>

constexpr uint8_t kActiveColour = 4;   // whatever the active widget draws; the pulse drives it
constexpr uint8_t kFillColour = 8;     // the fill character that Backspace puts back
constexpr uint8_t kRestingColour = 7;  // a text or digits field left by Enter
constexpr uint8_t kTickedColour = 14;  // the marks of an option list left by Enter

constexpr uint8_t kKeyExtended = 0;  // first code of an extended key; its scan code follows
constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEsc = 27;
constexpr uint8_t kKeySpace = 32;
constexpr uint8_t kScanUp = 72;
constexpr uint8_t kScanDown = 80;
