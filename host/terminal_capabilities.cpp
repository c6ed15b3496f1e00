/*
 * Decides from TERM, COLORTERM and the locale's codeset whether a terminal can show the screen,
 * and in how many colours. The checks run in a fixed order and the first that fails supplies the
 * reason, so colour depth is settled only for a usable terminal.
 */
#include "host/terminal_capabilities.h"

#include <curses.h>
#include <string.h>
#include <term.h>

namespace host {

TerminalCapabilities CapabilitiesOf(const char* term, const char* colorterm, const char* codeset) {
    // Starts out unusable, so an early return has only its reason to set.
    TerminalCapabilities capabilities{false, "", ColourMode::kStandard16};
    if (term == nullptr || *term == '\0') {
        capabilities.reason = "TERM is not set, so the terminal's kind is unknown";
        return capabilities;
    }
    // A type that this machine's terminfo does not know (a newer terminal reached over ssh)
    // is taken as the ANSI terminal that every current one is.
    bool movesCursor = true, ansiColours = true;
    int colours = 16;
    bool rgb = false;
    int error = 0;
    // With a non-null error pointer, setupterm returns on failure instead of printing a message
    // and exiting the process.
    if (setupterm(term, -1, &error) == OK) {
        auto has = [](const char* name) {
            const char* value = tigetstr(const_cast<char*>(name));
            // tigetstr gives null for an absent capability and -1 for a name that is no string
            // capability.
            return value != nullptr && value != reinterpret_cast<char*>(-1);
        };
        movesCursor = has("cup");
        ansiColours = has("setaf");
        // Negative when the entry gives no count, which ends as the 16 standard colours below.
        colours = tigetnum(const_cast<char*>("colors"));
        // RGB as ncurses gives it, or Tc as tmux and its users do.
        rgb = tigetflag(const_cast<char*>("RGB")) > 0 || tigetnum(const_cast<char*>("RGB")) > 0 ||
              tigetflag(const_cast<char*>("Tc")) > 0;
        // Frees the entry, so every tiget query must come before this.
        del_curterm(cur_term);
    }
    if (!movesCursor) {
        capabilities.reason = "the terminal \"" + std::string(term) + "\" cannot move its cursor";
        return capabilities;
    }
    if (!ansiColours) {
        capabilities.reason = "the terminal \"" + std::string(term) + "\" has no ANSI colours";
        return capabilities;
    }
    if (codeset == nullptr || strcmp(codeset, "UTF-8") != 0) {
        capabilities.reason = "the locale's character set is " +
                              std::string(codeset ? codeset : "unknown") +
                              ", not UTF-8 (try LANG=C.UTF-8)";
        return capabilities;
    }
    capabilities.usable = true;
    bool direct =
        colorterm && (strcmp(colorterm, "truecolor") == 0 || strcmp(colorterm, "24bit") == 0);
    // COLORTERM outranks the count: 256 colours with "truecolor" gives kDirect, without it
    // kCube256; 88 stays kStandard16.
    if (direct || rgb || colours >= 1 << 24) {
        capabilities.colours = ColourMode::kDirect;
    } else if (colours >= 256) {
        capabilities.colours = ColourMode::kCube256;
    }
    return capabilities;
}

}  // namespace host
