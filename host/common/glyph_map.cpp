#include "host/common/glyph_map.h"

#include <string.h>

#include <vector>

#include "host/common/cp437.h"
#include "host/common/unicode_shapes.h"
#include "machine/emulated/rom_font.h"

namespace host {
namespace {

constexpr int kFar = 6;  // the distance counted for a dot with nothing near it

// For each dot of a glyph, how far (in steps across and down, at most kFar) the nearest lit
// dot is.
struct DistanceMap {
    uint8_t distance[16][8];
    int lit = 0;
    uint8_t litDots[128];  // row * 8 + column of each lit dot
};

bool Lit(const uint8_t* glyph, int row, int column) { return glyph[row] & (0x80 >> column); }

// Two passes, down and back up, carry each lit dot's distance to its neighbours.
DistanceMap MapOf(const uint8_t* glyph) {
    DistanceMap map;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            bool lit = Lit(glyph, y, x);
            if (lit) map.litDots[map.lit++] = uint8_t(y * 8 + x);
            int d = lit ? 0 : kFar;
            if (y > 0 && map.distance[y - 1][x] + 1 < d) d = map.distance[y - 1][x] + 1;
            if (x > 0 && map.distance[y][x - 1] + 1 < d) d = map.distance[y][x - 1] + 1;
            map.distance[y][x] = uint8_t(d);
        }
    }
    for (int y = 15; y >= 0; --y) {
        for (int x = 7; x >= 0; --x) {
            int d = map.distance[y][x];
            if (y < 15 && map.distance[y + 1][x] + 1 < d) d = map.distance[y + 1][x] + 1;
            if (x < 7 && map.distance[y][x + 1] + 1 < d) d = map.distance[y][x + 1] + 1;
            map.distance[y][x] = uint8_t(d);
        }
    }
    return map;
}

// How unlike two glyphs are: each lit dot of one counts its distance to the other's nearest
// lit dot, both ways. Thicker or thinner strokes and a shift by a dot cost little; a missing or
// extra stroke costs much.
int Unlikeness(const DistanceMap& a, const DistanceMap& b) {
    const uint8_t* aDistance = &a.distance[0][0];
    const uint8_t* bDistance = &b.distance[0][0];
    int sum = 0;
    for (int i = 0; i < a.lit; ++i) sum += bDistance[a.litDots[i]];
    for (int i = 0; i < b.lit; ++i) sum += aDistance[b.litDots[i]];
    return sum;
}

const uint8_t* Glyph(const uint8_t* font, int code) { return font + code * 16; }

const DistanceMap* RomMaps() {
    static DistanceMap* maps = [] {
        static DistanceMap built[256];
        for (int code = 0; code < 256; ++code)
            built[code] = MapOf(Glyph(emulated::romFont8x16, code));
        return built;
    }();
    return maps;
}

const DistanceMap* ShapeMaps() {
    static const DistanceMap* maps = [] {
        static std::vector<DistanceMap> built(kUnicodeShapeCount);
        for (size_t i = 0; i < kUnicodeShapeCount; ++i) {
            uint8_t glyph[16] = {};
            for (int row = 0; row < 16; ++row) {
                for (int column = 0; column < 8; ++column) {
                    if (kUnicodeShapes[i].rows[row][column] == '#') glyph[row] |= 0x80 >> column;
                }
            }
            built[i] = MapOf(glyph);
        }
        return built.data();
    }();
    return maps;
}

// The character a user glyph shows as: that of the nearest ROM glyph, or of a Unicode shape
// beyond code page 437 that is nearer still. A font for code page 437 mostly redraws the same
// characters in its own style, so the glyph keeps its own code unless another is clearly
// nearer: more than 2.2 times as near, or up to 4 times as near while its own ROM glyph is more
// than one step away per dot (a piece drawn over a character of another kind). Among the others,
// ties go to the first of ASCII, the letters, line and block characters, the pictures of
// 01h-1Fh, and then the Unicode shapes. A blank glyph is a space.
char32_t NearestCharacter(const uint8_t* glyph, int code) {
    const DistanceMap* romMaps = RomMaps();
    DistanceMap map = MapOf(glyph);
    if (map.lit == 0) return U' ';
    char32_t best = 0;
    int bestUnlikeness = -1;
    auto consider = [&](const DistanceMap& candidate, char32_t character) {
        if (candidate.lit == 0) return;
        int unlikeness = Unlikeness(map, candidate);
        if (bestUnlikeness < 0 || unlikeness < bestUnlikeness) {
            best = character;
            bestUnlikeness = unlikeness;
        }
    };
    for (int i = 0x20; i < 0x20 + 0xFF - 1; ++i) {
        int candidate = i <= 0xFE ? i : i - 0xFE;  // 20h-FEh, then 01h-1Fh
        consider(romMaps[candidate], GlyphCharacter(uint8_t(candidate)));
    }
    for (size_t i = 0; i < kUnicodeShapeCount; ++i)
        consider(ShapeMaps()[i], kUnicodeShapes[i].character);
    if (romMaps[code].lit == 0) return best;
    int own = Unlikeness(map, romMaps[code]);
    bool near = own < map.lit + romMaps[code].lit;
    if (own * 10 <= bestUnlikeness * 22 || (near && own <= bestUnlikeness * 4)) {
        return GlyphCharacter(uint8_t(code));
    }
    return best;
}

}  // namespace

GlyphMap::GlyphMap() {
    memcpy(font_, emulated::romFont8x16, sizeof font_);
    for (int code = 0; code < 256; ++code) characters_[code] = GlyphCharacter(uint8_t(code));
}

bool GlyphMap::Update(const uint8_t* font) {
    if (memcmp(font, font_, sizeof font_) == 0) return false;
    memcpy(font_, font, sizeof font_);
    bool rom = memcmp(font, emulated::romFont8x16, sizeof font_) == 0;
    for (int code = 0; code < 256; ++code) {
        characters_[code] =
            rom ? GlyphCharacter(uint8_t(code)) : NearestCharacter(Glyph(font_, code), code);
    }
    return true;
}

}  // namespace host
