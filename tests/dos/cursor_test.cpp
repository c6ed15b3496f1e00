// The cursor shape on DOSBox's VGA BIOS and on the emulated video BIOS: for every start and end
// pair of CURSOR.COM's table, and after the mode set, the same cursor start and end registers.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "machine/emulated/video_bios.h"
#include "tests/dos/cursor_shapes.h"
#include "tests/dos/dosbox_driver.h"

namespace {

std::string Hex(uint8_t value) {
    static const char kDigits[] = "0123456789ABCDEF";
    return std::string{kDigits[value >> 4], kDigits[value & 15]};
}

// What CURSOR.COM writes, from the emulated video BIOS.
std::string EmulatedLines() {
    emulated::VgaAdapter vga;
    emulated::VideoBios bios(vga);
    bios.SetVideoMode(3);
    std::string lines = "mode " + Hex(vga.cursorStart) + Hex(vga.cursorEnd) + "\r\n";
    for (const CursorShape& shape : kCursorShapes) {
        bios.SetCursorShape(shape.start, shape.end);
        lines += Hex(shape.start) + Hex(shape.end) + " " + Hex(vga.cursorStart) +
                 Hex(vga.cursorEnd) + "\r\n";
    }
    return lines;
}

TEST(CursorOnDosbox, TheVideoBiosSetsTheSameCursorRegisters) {
    dosbox::DosboxRun run;
    run.program = CURSOR_COM;
    dosbox::DosboxResult dos = dosbox::RunOnDosbox(run);
    EXPECT_EQ(dos.exitCode, 0);
    EXPECT_EQ(dos.standardOutput, EmulatedLines());
}

}  // namespace
