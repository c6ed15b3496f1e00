// The page around the emulated PC, as the web front end sees it: its address, its clock's
// sleeps, the events it queues (keys, a paste, its buttons, a new size), the canvas, the files
// it offers for download and what it says of the run. The page's side is its script
// (host/web/page.html); these calls are all that passes between the two.
#pragma once

#include <stdint.h>

#include <string>

namespace host::page {

// A value of the page's address (?name=value&...), percent-decoded ("+" stays "+"); false when
// it has none.
bool QueryValue(const char* name, std::string* value);

// Sleeps for that long, or until the page queues an event, while the browser goes on: the
// program's stack is put aside and taken up again (Asyncify).
void Sleep(double milliseconds);

struct Event {
    enum Kind {
        kKeyDown,    // code, key and modifiers (host::WebModifier)
        kKeyUp,      // code
        kPaste,      // text
        kCtrlBreak,  // the Ctrl+Break button
        kRunAgain,   // the Run again button
        kResize,     // the screen's area has a new size, or full screen began or ended
    } kind;
    unsigned modifiers = 0;
    std::string code;
    std::string text;  // KeyboardEvent.key, or the text pasted
};
// Takes the oldest event that the page queued; false when there is none.
bool NextEvent(Event* event);

// The screen's area in device pixels, and whether it fills the display (full screen).
struct ScreenArea {
    int width, height;
    bool fullScreen;
};
ScreenArea Area();

// The canvas: its 720x400 pixels are these, RGBA, row by row; rows top to top + count - 1
// changed. They show at the browser's next frame.
void SetPixels(const uint8_t* pixels);
void ShowRows(int top, int count);
// Where the canvas goes in the screen's area, in device pixels; smooth when not a whole
// multiple of the picture.
void PlaceCanvas(int x, int y, int width, int height, bool smooth);

// Offers the file at that path of the page's drive for download under name, as it is now.
void OfferFile(const std::string& path, const std::string& name);

// What the page says of the run: "running", "frame N" (held at a frame), "ended N" (its exit
// code) or "failed", with the program's standard output or what went wrong. The canvas shows
// what it was last given first.
void SayState(const std::string& state, const std::string& text);

}  // namespace host::page
