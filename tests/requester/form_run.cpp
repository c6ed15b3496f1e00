/*
 * Runs a body as a program on a session and reads or sets screen cells, turning positions counted
 * from 1 into the adapter's from 0. RunProgram parks the body in a file-wide variable because
 * Entry takes no arguments, so one body is held at a time.
 */
#include "tests/requester/form_run.h"

#include "display/console.h"

namespace {

std::function<void()> currentBody;

void Entry() {
    StartConsole();
    currentBody();
}

}  // namespace

int RunProgram(host::Session& session, std::function<void()> body) {
    currentBody = std::move(body);
    return session.Run(Entry);
}

std::string ScreenText(host::Session& session, int column, int row, int count) {
    std::string text;
    for (int c = column; c < column + count; ++c) {
        text += static_cast<char>(session.pc().vga().Cell(row - 1, c - 1));
    }
    return text;
}

std::string ScreenColours(host::Session& session, int column, int row, int count) {
    std::string colours;
    for (int c = column; c < column + count; ++c) {
        colours += "0123456789ABCDEF"[session.pc().vga().CellAttribute(row - 1, c - 1) & 0x0F];
    }
    return colours;
}

void PutCell(host::Session& session, int column, int row, uint8_t character, uint8_t colour) {
    // Two bytes to a cell, 80 cells to a row: column 11 of row 14 lies at (13 * 80 + 10) * 2 =
    // 2100.
    uint8_t* cell = session.pc().vga().TextMemory() + ((row - 1) * 80 + (column - 1)) * 2;
    cell[0] = character;
    cell[1] = colour;
}

int CursorColumnOf(host::Session& session) { return session.pc().vga().cursorColumn + 1; }
int CursorRowOf(host::Session& session) { return session.pc().vga().cursorRow + 1; }

emulated::Pc& RunningPc() { return *emulated::Pc::Installed(); }
