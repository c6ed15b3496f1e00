#include "infoscreen/info_screen.h"

#include "display/console.h"
#include "display/video_bios.h"
#include "infoscreen/assets/assets.h"
#include "machine/program.h"
#include "machine/text_mode.h"

PROGRAM_DATA CountedString slogan;
PROGRAM_DATA uint8_t sloganShades[6];

namespace {

using text_mode::kColumns;
const uint8_t kFrameColour = 8;
const uint8_t kValueColour = 7;
const uint8_t kFrameColumn = 77;
// Rows where the image leaves the frame's right edge blank; the program completes it.
const uint8_t kEdgeRows[] = {8, 10, 13};

// The archive's facts, fixed in this build.
const char kArchiveName[] = "DLV!1296.ZIP";
const char kProcessedBy[] = " processed by volmarix v2.2o";

struct Value {
    uint8_t column;
    uint8_t row;
    const char* text;
};
// Each value one blank column after its label: size, date, time, type.
const Value kValues[] = {
    {51, 10, "563563"},
    {45, 11, "27-12-96"},
    {39, 12, "16:55:25"},
    {42, 13, "ZIP"},
};

// The slogan fills columns 15 to 66 of row 17, three blank columns inside each parenthesis.
const char kSloganText[] = "MONEY TALKS ...   but all mine ever says is GOODBYE!";
const uint8_t kSloganCapacity = 58;
static_assert(sizeof kSloganText - 1 <= kSloganCapacity, "the slogan must fit its parentheses");
const uint8_t kSloganColumn = 15;
const uint8_t kSloganRow = 17;
const uint16_t kShadeMilliseconds = 400;

// Cursor shapes: start line with bit 5 set shows no cursor; lines 6 to 7 are the normal one.
const uint8_t kHiddenCursorStart = 0x20;
const uint8_t kNormalCursorStart = 6;
const uint8_t kNormalCursorEnd = 7;

void CompleteFrame() {
    SetTextColor(kFrameColour);
    for (uint8_t row : kEdgeRows) {
        MoveCursor(kFrameColumn, row);
        PutChar('|');
    }
}

void WriteFacts() {
    MoveCursor(33, 8);
    PutText(kArchiveName);
    PutText(kProcessedBy);
    SetTextColor(kValueColour);
    for (const Value& value : kValues) {
        MoveCursor(value.column, value.row);
        PutText(value.text);
    }
}

void SetSlogan() {
    uint8_t length = 0;
    while (kSloganText[length] != 0) {
        slogan.chars[length] = kSloganText[length];
        ++length;
    }
    slogan.length = length;
}

void FillShades() {
    // White, light grey, dark grey, black (unseen on black), dark grey, light grey.
    const uint8_t shades[6] = {15, 7, 8, 0, 8, 7};
    for (uint8_t i = 0; i < 6; ++i) sloganShades[i] = shades[i];
}

// Shows the six shades in turn for 400 ms each, and again until a key is waiting at the end of a
// cycle. The key is left for whoever reads the keyboard next.
void CycleSlogan() {
    do {
        for (uint8_t shade = 1; shade <= 6; ++shade) {
            MoveCursor(kSloganColumn, kSloganRow);
            SetTextColor(sloganShades[shade - 1]);
            PutText(slogan);
            Delay(kShadeMilliseconds);
        }
    } while (!KeyWaiting());
}

}  // namespace

void DrawInfoScreen() {
    ClearScreen();
    for (uint16_t i = 1; i <= kInfoCellCount; ++i) {
        uint8_t column = (i - 1) % kColumns + 1;
        uint8_t row = (i - 1) / kColumns + 1;
        uint8_t character = infoCells[2 * (i - 1)];
        uint8_t attribute = infoCells[2 * (i - 1) + 1];
        uint8_t background = attribute / 16;
        uint8_t foreground = attribute % 16 + (attribute >= 128 ? 128 : 0);
        SetTextBackground(background);
        MoveCursor(column, row);
        SetTextColor(foreground);
        PutChar(character);
    }
}

void RunInfoScreen() {
    DrawInfoScreen();
    CompleteFrame();
    WriteFacts();
    SetSlogan();
    SetCursorShape(kHiddenCursorStart, 0);
    FillShades();
    CycleSlogan();
    ClearScreen();
    SetCursorShape(kNormalCursorStart, kNormalCursorEnd);
    EndProgram(0);
}
