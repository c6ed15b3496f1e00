// The request file "DALVEK.REQ": the answers record under the request logo, as lines for
// people to read, in code page 437 with CR LF line ends.
#pragma once

#include "display/text_file.h"

// The text-file record of the request file; nothing else uses it.
extern TextFile requestFile;

// Creates (or truncates) the file in the current directory and writes it whole. A failed file
// operation stops the program with the run time's I/O error report and does not return.
void WriteRequest();
