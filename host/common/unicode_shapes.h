// Characters beyond code page 437 that common terminal fonts carry, each drawn as an 8x16 glyph
// the way such a font shows it, so that a user font's glyph can show as one of them when it is
// nearer than every glyph of the ROM font: the rounded ends of a field, a round mark, a tick.
#pragma once

#include <stddef.h>

namespace host {

struct UnicodeShape {
    char32_t character;
    const char* rows[16];  // '#' a lit dot, '.' a dark one; 8 dots a row, the top row first
};

extern const UnicodeShape kUnicodeShapes[];
extern const size_t kUnicodeShapeCount;

}  // namespace host
