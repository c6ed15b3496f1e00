// What a terminal can show, from its terminfo entry, COLORTERM and the locale: whether it can
// show the screen at all, and in how many colours.
#pragma once

#include <string>

#include "host/ansi_writer.h"

namespace host {

struct TerminalCapabilities {
    bool usable;  // it moves its cursor, sets ANSI colours, and the locale's characters are UTF-8
    std::string reason;  // why not, one line, when it is not usable
    ColourMode colours;  // kDirect, kCube256 or kStandard16
};

// term and colorterm: TERM and COLORTERM, either may be null; codeset: the locale's character
// set (nl_langinfo(CODESET)). A terminal that terminfo knows must move its cursor and set ANSI
// colours (setaf). 24-bit colour where COLORTERM is "truecolor" or "24bit" or terminfo says so
// (the RGB or the Tc flag, or 2^24 colours), the 256-colour palette where terminfo gives 256
// colours or more, else the 16 standard colours.
TerminalCapabilities CapabilitiesOf(const char* term, const char* colorterm, const char* codeset);

}  // namespace host
