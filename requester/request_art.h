// The drawing and the credits of the request file, as code-page-437 byte strings.
#pragma once

// The event's name in block characters: 15 lines, each written as one line of the file.
extern const char* const requestLogo[15];
// Coding, bug fixing and design, in that order.
extern const char* const creditLines[3];
