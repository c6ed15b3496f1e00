// The form screen under the widgets on the emulated PC: a field typed full keeps its right cap,
// and a field erased again gives back the image exactly.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "display/console.h"
#include "host/session.h"
#include "requester/assets/assets.h"
#include "requester/edit_text.h"

namespace {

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

const FieldPlace* currentField;
CountedString value;
std::vector<uint8_t> screenWhenFull;
std::vector<uint8_t> screenWhenErased;

std::vector<uint8_t> Screen() {
    const uint8_t* memory = emulated::Pc::Installed()->vga().TextMemory();
    return std::vector<uint8_t>(memory, memory + 4000);
}

void Edit() {
    const FieldPlace& f = *currentField;
    if (f.digits) {
        EditDigits(value, f.column, f.row, f.endColumn, f.fill);
    } else {
        EditText(value, f.column, f.row, f.endColumn, f.fill);
    }
}

void FillThenErase() {
    StartConsole();
    memcpy(emulated::Pc::Installed()->vga().TextMemory(), formScreen, sizeof formScreen);
    Edit();  // typed past its end, left with Enter
    screenWhenFull = Screen();
    Edit();  // erased with Backspace, left with Esc
    screenWhenErased = Screen();
}

TEST(FormFieldsOnThePc, FullFieldKeepsItsCapAndErasingRestoresTheImage) {
    for (const FieldPlace& field : kFields) {
        SCOPED_TRACE(field.name);
        const int cells = field.endColumn - field.column;
        const char typed = field.digits ? '7' : 'w';
        std::string keys = "\"" + std::string(cells + 3, typed) + "\" Enter";
        for (int i = 0; i < cells + 1; ++i) keys += " Backspace";
        keys += " Esc";
        host::Session session;
        session.SetKeys(keys);
        currentField = &field;
        value.length = 0;
        ASSERT_EQ(session.Run(FillThenErase), 0);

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
