#include "host/terminal/locale_character_set.h"

#include <string.h>
#include <strings.h>

namespace host {
namespace {

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

std::string TerminalCharacterSet(const char* lcAll, const char* lcCtype, const char* lang,
                                 const char* codeset) {
    const char* name = Set(lcAll) ? lcAll : Set(lcCtype) ? lcCtype : Set(lang) ? lang : nullptr;
    if (name == nullptr || strcmp(name, "C") == 0 || strcmp(name, "POSIX") == 0) return "UTF-8";
    if (codeset != nullptr) return codeset;
    // "language_TERRITORY.charset@modifier"
    std::string named(name);
    size_t dot = named.find('.');
    if (dot == std::string::npos) return "UTF-8";
    std::string charset = named.substr(dot + 1, named.find('@', dot) - dot - 1);
    if (strcasecmp(charset.c_str(), "UTF-8") == 0 || strcasecmp(charset.c_str(), "utf8") == 0)
        return "UTF-8";
    return charset;
}

}  // namespace host
