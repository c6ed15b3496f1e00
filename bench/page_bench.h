// The requester's page in Debian's headless Chromium: what a visitor downloads, how soon the
// first frame shows, the browser's CPU while the intro waits, and a fade's length as the canvas
// shows it.
#pragma once

#include <string>

struct PageFigures {
    double bytes = -1;         // the page, one file
    double gzipBytes = -1;     // the same as a web server sends it compressed
    double firstFrameMs = -1;  // from the page's request to its first frame drawn (median)
    double loadMs = -1;        // from the page's request to its load event (median)
    double introCpu = -1;      // all the browser's processes, as a share of a core
    double introScript = -1;   // the page's own script and WebAssembly in it
    double drawOnlyCpu = -1;   // a page that only draws a band of its canvas as often
    double fadeMs = -1;        // the intro's fade-in
};

// Throws std::runtime_error when the browser cannot run the page.
PageFigures MeasurePage(const std::string& page);
