/*
 * Passes the host::page calls to the page's script and brings its answers back. Strings going out
 * are lent as C pointers, which the script decodes before the call returns. Strings coming in are
 * allocated by the script, and Take copies and frees them. Numbers come back as return values or
 * through pointers into the program's memory, which the script indexes in 32-bit units, hence the
 * shifts by 2.
 */
#include "host/web/web_page.h"

#include <emscripten.h>
#include <stdlib.h>

#include "host/common/snapshot.h"

// The page's script keeps its object `page` (host/web/page.html); strings cross as UTF-8 in
// memory that the callee of a string-giving call frees.

EM_JS(char*, page_query, (const char* name), {
    const value = page.query(UTF8ToString(name));
    return value == null ? 0 : allocateUTF8(value);
});

// Needs a build that can suspend the stack: the C++ caller resumes only once the page's promise
// settles.
EM_ASYNC_JS(void, page_sleep, (double milliseconds), { await page.sleep(milliseconds); });

// The kinds in the order of host::page::Event::Kind.
EM_JS(int, page_next_event, (unsigned* modifiers, char** code, char** text), {
    const event = page.nextEvent();
    if (!event) return -1;
    HEAPU32[modifiers >> 2] = event.modifiers || 0;
    HEAPU32[code >> 2] = allocateUTF8(event.code || "");
    HEAPU32[text >> 2] = allocateUTF8(event.text || "");
    return [ "keydown", "keyup", "paste", "break", "again", "resize" ].indexOf(event.kind);
});

// Writes three ints, so size must have room for them.
EM_JS(void, page_area, (int* size), {
    const area = page.area();
    HEAP32[size >> 2] = area.width;
    HEAP32[(size >> 2) + 1] = area.height;
    HEAP32[(size >> 2) + 2] = area.fullScreen ? 1 : 0;
});

// The array is a view of the program's memory, not a copy, so the pixels must stay allocated while
// the page reads through it. At 720x400 it spans 1,152,000 bytes.
EM_JS(void, page_set_pixels, (const uint8_t* pixels, int width, int height), {
    page.setPixels(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
});

EM_JS(void, page_show_rows, (int top, int count), { page.showRows(top, count); });

EM_JS(void, page_place_canvas, (int x, int y, int width, int height, bool smooth),
      { page.placeCanvas(x, y, width, height, smooth); });

// The file is read whole during the call, so later writes to it do not alter the bytes offered.
EM_JS(void, page_offer_file, (const char* path, const char* name),
      { page.offer(UTF8ToString(name), FS.readFile(UTF8ToString(path))); });

EM_JS(void, page_say_state, (const char* state, const char* text),
      { page.sayState(UTF8ToString(state), UTF8ToString(text)); });

namespace host::page {
namespace {

// A string that the page made, taken and freed.
std::string Take(char* text) {
    // text must not be null: both callers rule that out first.
    std::string taken = text;
    free(text);
    return taken;
}

}  // namespace

bool QueryValue(const char* name, std::string* value) {
    char* text = page_query(name);
    // Null means the name is absent, and *value is left alone; an empty value still arrives as an
    // allocated string and gives true.
    if (text == nullptr) return false;
    *value = Take(text);
    return true;
}

void Sleep(double milliseconds) { page_sleep(milliseconds); }

bool NextEvent(Event* event) {
    unsigned modifiers = 0;
    char* code = nullptr;
    char* text = nullptr;
    const int kind = page_next_event(&modifiers, &code, &text);
    // On an empty queue the script returns before it allocates, so there is nothing to free and
    // *event is unchanged.
    if (kind < 0) return false;
    // The script's list index is the enum value: "paste", at index 2, becomes kPaste.
    event->kind = Event::Kind(kind);
    event->modifiers = modifiers;
    event->code = Take(code);
    event->text = Take(text);
    return true;
}

ScreenArea Area() {
    int size[3];
    page_area(size);
    return ScreenArea{size[0], size[1], size[2] != 0};
}

void SetPixels(const uint8_t* pixels) { page_set_pixels(pixels, kSnapshotWidth, kSnapshotHeight); }

void ShowRows(int top, int count) { page_show_rows(top, count); }

void PlaceCanvas(int x, int y, int width, int height, bool smooth) {
    page_place_canvas(x, y, width, height, smooth);
}

void OfferFile(const std::string& path, const std::string& name) {
    page_offer_file(path.c_str(), name.c_str());
}

void SayState(const std::string& state, const std::string& text) {
    page_say_state(state.c_str(), text.c_str());
}

}  // namespace host::page
