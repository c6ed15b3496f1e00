// The drawn parts of the request file: the logo over the answers and the credits under them.
#pragma once

// Fifteen lines of block characters (code page 437), no line ends.
extern const char* const requestLogo[15];
// The coding, bug fixing and design credits, in that order, no line ends.
extern const char* const creditLines[3];
