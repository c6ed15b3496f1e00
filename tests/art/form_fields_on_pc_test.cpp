// The form screen under the widgets on the emulated PC: a field typed full keeps its right cap,
// and a field erased again gives back the image exactly.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "host/common/session.h"
#include "requester/assets/assets.h"
#include "requester/edit_text.h"
#include "tests/support.h"

namespace {

// Types more into each field than it holds, over the real form picture, then erases it again, and
// compares the text screen after both edits with that picture. The table gives the places, Edit
// picks the editor, and one lambda runs both edits as a program on the emulated PC. Both edits
// share one value, so the erasing starts from what the filling left.
struct FieldPlace {
    const char* name;
    bool digits;
    int column, row, endColumn;
    uint8_t fill;
};

const FieldPlace kFields[] = {
    {"handle", false, 11, 14, 34, 241},     {"boardName", false, 14, 15, 34, 241},
    {"boardNumber", true, 16, 16, 34, 241}, {"voiceNumber", true, 16, 17, 34, 241},
    {"realName", false, 13, 18, 34, 241},   {"thirdItemName", false, 18, 22, 29, '.'},
    {"artist", false, 11, 24, 32, 241},     {"info 1", false, 37, 16, 77, 241},
    {"info 8", false, 37, 23, 77, 241},
};

void Edit(const FieldPlace& f, CountedString& value) {
    if (f.digits) {
        EditDigits(value, f.column, f.row, f.endColumn, f.fill);
    } else {
        EditText(value, f.column, f.row, f.endColumn, f.fill);
    }
}

TEST(FormFieldsOnThePc, FullFieldKeepsItsCapAndErasingRestoresTheImage) {
    for (const FieldPlace& field : kFields) {
        SCOPED_TRACE(field.name);
        const int cells = field.endColumn - field.column;
        const char typed = field.digits ? '7' : 'w';
        // For handle, 34 - 11 gives 23 cells, so 26 characters are typed, then Enter, 24
        // Backspaces and Esc. The surplus keys push against both ends of the field.
        std::string keys = "\"" + std::string(cells + 3, typed) + "\" Enter";
        for (int i = 0; i < cells + 1; ++i) keys += " Backspace";
        keys += " Esc";
        host::Session session;
        session.SetKeys(keys);
        CountedString value{};
        std::vector<uint8_t> screenWhenFull, screenWhenErased;
        const auto fillThenErase = [&] {
            memcpy(support::RunningPc().vga().TextMemory(), formScreen, sizeof formScreen);
            Edit(field, value);  // typed past its end, left with Enter
            screenWhenFull = support::ScreenImage(support::RunningPc());
            Edit(field, value);  // erased with Backspace, left with Esc
            screenWhenErased = support::ScreenImage(support::RunningPc());
        };
        ASSERT_EQ(support::RunProgram(session, fillThenErase), 0);

        // Byte offset of a cell, at two bytes a cell and 80 cells a row, with both coordinates
        // counted from 1. The right cap of handle at (34, 14) is at 160 * 13 + 2 * 33 = 2146, its
        // attribute one byte later.
        const auto cell = [&](int column) { return 160 * (field.row - 1) + 2 * (column - 1); };
        EXPECT_EQ(value.length, 0);
        for (int c = field.column; c < field.endColumn; ++c)
            EXPECT_EQ(screenWhenFull[cell(c)], field.digits ? '7' : 'W') << "column " << c;
        EXPECT_EQ(screenWhenFull[cell(field.endColumn)], formScreen[cell(field.endColumn)]);
        EXPECT_EQ(screenWhenFull[cell(field.endColumn) + 1], formScreen[cell(field.endColumn) + 1]);
        EXPECT_EQ(screenWhenErased, std::vector<uint8_t>(formScreen, formScreen + 4000));
    }
}

}  // namespace
