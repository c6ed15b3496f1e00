// Xlib stays out of x_display.cpp, and comes after its header: its macros (Status, Bool) clash
// with ordinary names.
#include "tests/dos/x_display.h"

#include <X11/Xlib.h>

#include <stdexcept>
#include <string>

namespace xdisplay {

void AskToClose(const std::string& display, unsigned long window) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) throw std::runtime_error("cannot connect to " + display);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &event);
    XCloseDisplay(x);
}

}  // namespace xdisplay
