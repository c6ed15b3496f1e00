// Text-file output through DOS, with a 128-byte buffer and CR LF line ends. Every operation
// records its outcome; CheckIo stops the program with the run time's report when one failed.
#pragma once

#include <stdint.h>

#include "display/counted_string.h"

struct TextFile {
    uint16_t handle;
    uint8_t open;
    uint8_t buffered;  // bytes waiting in buffer
    uint16_t stored;   // bytes that DOS has taken so far: the file position
    uint8_t buffer[128];
};

void CreateTextFile(TextFile& file, const char* name);
void WriteText(TextFile& file, const CountedString& text);
void WriteText(TextFile& file, const char* text);
void WriteChar(TextFile& file, uint8_t character);
void EndLine(TextFile& file);
void CloseTextFile(TextFile& file);
// The I/O check: after a failed operation, "Runtime error NNN at SSSS:OOOO." and CR LF on
// standard output, and the error number as exit code. SSSS is the DOS function that failed
// (003C create, 0040 write, 003E close) and OOOO the file position it failed at (modulo 64 KB).
void CheckIo();
