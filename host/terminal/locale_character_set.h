// The character set that the terminal is taken to speak, from the locale.
#pragma once

#include <string>

namespace host {

// The LC_CTYPE locale is the first set of LC_ALL, LC_CTYPE and LANG (each may be null or empty).
// Its character set is codeset, as the system's locale of that name gives it (nl_langinfo),
// or, where the system has no locale of that name (codeset null), the one its name gives after
// the dot ("de_DE.ISO-8859-1"). The C or POSIX locale, and one that names no character set,
// say nothing of the terminal: as current systems do, it is taken to speak UTF-8.
std::string TerminalCharacterSet(const char* lcAll, const char* lcCtype, const char* lang,
                                 const char* codeset);

}  // namespace host
