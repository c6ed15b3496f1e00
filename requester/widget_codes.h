// Text colours and key codes the form widgets share.
#pragma once

#include <stdint.h>

constexpr uint8_t activeColor = 4;   // whatever the active widget draws; the pulse drives it
constexpr uint8_t fillColor = 8;     // the fill character that Backspace puts back
constexpr uint8_t restingColor = 7;  // a text or digits field left by Enter
constexpr uint8_t tickedColor = 14;  // the marks of an option list left by Enter

constexpr uint8_t keyExtended = 0;  // first code of an extended key; its scan code follows
constexpr uint8_t keyBackspace = 8;
constexpr uint8_t keyEnter = 13;
constexpr uint8_t keyEsc = 27;
constexpr uint8_t keySpace = 32;
constexpr uint8_t scanUp = 72;
constexpr uint8_t scanDown = 80;
