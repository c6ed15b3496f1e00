// Text-file output through DOS: a 128-byte buffer that goes to the disk when it is full and at
// the close, and the I/O check with its "Runtime error" report.
#include "display/text_file.h"

#include "machine/machine.h"

namespace {

const uint8_t kCreateFunction = 0x3C;
const uint8_t kWriteFunction = 0x40;
const uint8_t kCloseFunction = 0x3E;
const uint16_t kShortWrite = 101;       // the disk took fewer bytes than were written
const uint16_t kDeviceErrorBase = 150;  // plus the device error of a critical error

// The outcome of the first failed operation since the program started; 0 while all went well.
// Its location is the DOS function that failed and the file position it failed at: the same
// figures on every machine and in every build, and enough to tell which call it was.
PROGRAM_DATA uint16_t ioError;
PROGRAM_DATA uint8_t ioFunction;
PROGRAM_DATA uint16_t ioPosition;

void Fail(uint16_t error, uint8_t function, uint16_t position) {
    ioError = error;
    ioFunction = function;
    ioPosition = position;
}

// The error number of the DOS call just made: a critical error, which DOS answers with a
// failure of its own, counts as 150 plus the device's error number.
uint16_t CallOutcome(uint16_t dosError) {
    uint8_t device;
    if (machine::TakeDeviceError(&device)) return kDeviceErrorBase + device;
    return dosError;
}

// Later operations do nothing once one has failed, and nothing on a file that is not open.
bool Usable(const TextFile& file) { return ioError == 0 && file.open; }

// Hands the buffer to DOS. What DOS did not take is lost.
void Flush(TextFile& file) {
    if (file.buffered == 0) return;
    uint16_t written = 0;
    uint16_t error =
        CallOutcome(machine::WriteFile(file.handle, file.buffer, file.buffered, &written));
    if (error == 0 && written < file.buffered) error = kShortWrite;
    if (error != 0) Fail(error, kWriteFunction, file.stored);
    file.stored += written;
    file.buffered = 0;
}

void Append(TextFile& file, uint8_t character) {
    file.buffer[file.buffered++] = character;
    if (file.buffered == sizeof file.buffer) Flush(file);
}

void WriteReportCharacter(char character) {
    machine::WriteStandardOutput(static_cast<uint8_t>(character));
}

void WriteReportText(const char* text) {
    while (*text) WriteReportCharacter(*text++);
}

void WriteReportHex(uint16_t value) {
    const char* digits = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4)
        WriteReportCharacter(digits[(value >> shift) & 0xF]);
}

}  // namespace

void CreateTextFile(TextFile& file, const char* name) {
    if (ioError != 0) return;
    file.open = 0;
    file.buffered = 0;
    file.stored = 0;
    uint16_t error = CallOutcome(machine::CreateFile(name, &file.handle));
    if (error != 0) {
        Fail(error, kCreateFunction, 0);
        return;
    }
    file.open = 1;
}

void WriteText(TextFile& file, const CountedString& text) {
    for (uint8_t i = 0; i < text.length && Usable(file); ++i) Append(file, text.chars[i]);
}

void WriteText(TextFile& file, const char* text) {
    while (*text && Usable(file)) Append(file, static_cast<uint8_t>(*text++));
}

void WriteChar(TextFile& file, uint8_t character) {
    if (Usable(file)) Append(file, character);
}

void EndLine(TextFile& file) {
    WriteChar(file, 13);
    WriteChar(file, 10);
}

void CloseTextFile(TextFile& file) {
    if (!Usable(file)) return;
    Flush(file);
    if (ioError != 0) return;
    file.open = 0;
    uint16_t error = CallOutcome(machine::CloseFile(file.handle));
    if (error != 0) Fail(error, kCloseFunction, file.stored);
}

void CheckIo() {
    if (ioError == 0) return;
    WriteReportText("Runtime error ");
    for (uint16_t scale = 100; scale != 0; scale /= 10) {
        WriteReportCharacter(char('0' + ioError / scale % 10));
    }
    WriteReportText(" at ");
    WriteReportHex(ioFunction);
    WriteReportCharacter(':');
    WriteReportHex(ioPosition);
    WriteReportText(".\r\n");
    machine::RestoreInterrupts();
    machine::Exit(static_cast<uint8_t>(ioError));
}
