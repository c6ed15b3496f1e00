// The text and digits fields: what is stored, what the cells show in which colour, and where the
// cursor (the insertion point) is left, for keys typed on a blank screen.
#include <gtest/gtest.h>

#include <string>

#include "requester/answers.h"
#include "requester/edit_text.h"
#include "tests/requester/request_text.h"
#include "tests/support.h"

namespace {

using namespace support;

// Runs the text and digits editors on scripted keys and checks the stored value, the finish flag,
// the cells with their colours, and the cursor. Each table row names a field; Place() turns that
// into a value in the global answers and a position on screen, and the test sets the value, calls
// the matching editor and copies the results out inside RunProgram. The screen is read from the
// session once the program has ended. A separate test covers the line feed, which takes the cursor
// off the field's row.
enum class Field { kHandle, kBoardNumber, kThirdItem, kInfo };

// The value points into the global answers and is not owned. endColumn is the cell of the right
// cap, one past the last cell that takes a character, so endColumn - column is the room on screen:
// 34 - 11 = 23 for the handle, 29 - 18 = 11 for the third item.
struct FieldPlace {
    CountedString* value;
    bool digits;
    int column, row, endColumn;
    uint8_t fill;
};

// The fill is the character that Backspace puts back in an erased cell, a full stop for the third
// item and code 241 for the others.
FieldPlace Place(Field field) {
    switch (field) {
    case Field::kHandle: return {&answers.handle, false, 11, 14, 34, 241};
    case Field::kBoardNumber: return {&answers.boardNumber, true, 16, 16, 34, 241};
    case Field::kThirdItem: return {&answers.thirdItemName, false, 18, 22, 29, '.'};
    case Field::kInfo: return {&answers.info[0], false, 37, 16, 77, 241};
    }
    // Reached only for a value outside the enumerators; the place then has a null value pointer.
    return {};
}

struct FieldCase {
    const char* name;
    Field field;
    // Stored before the editor starts, as if from an earlier visit to the field.
    std::string initial;
    std::string keys;
    std::string value;
    // 0 when the keys end with Enter, 1 when they end with Esc.
    uint8_t finish;
    // The field's cells from its first column; cells after these stay blank in colour 7.
    std::string shown;
    // One digit per cell: 4 for text being edited, 7 once Enter has redrawn it, 8 for the fill
    // left by Backspace.
    std::string colours;
    // The insertion point, normally one past the last character: three characters from column 11
    // leave it at 14. The row is taken from the field.
    int cursorColumn;
};

// Test names carry the case; the case itself is not printed.

std::string Repeat(char c, int n) { return std::string(n, c); }

// Two limits meet here. The screen limit goes by the cursor: after 23 characters in the handle it
// stands on column 34, and further characters are dropped until a Backspace. The other is the 255
// characters a value holds: bells are stored without moving the cursor, so with 255 of them the
// field still has room on screen and an a is drawn but not stored. In the bell case the literal is
// split after \x07, because a b straight after it would be read as another hex digit.
const FieldCase kFieldCases[] = {
    {"EnterOnEmptyDrawsNothing", Field::kHandle, "", "Enter", "", 0, "", "", 11},
    {"EnterRedrawsInColour7UpperCased", Field::kHandle, "", "\"aBc\" Enter", "aBc", 0, "ABC", "777",
     14},
    {"EscKeepsTypedTextInColour4", Field::kHandle, "", "\"x1 \" Esc", "x1 ", 1, "X1 ", "444", 14},
    {"StoredTextDrawnInColour4AndTypingGoesOnAfterIt", Field::kHandle, "ab", "\"c\" Esc", "abc", 1,
     "ABC", "444", 14},
    {"StoredTextRedrawnOnEnter", Field::kInfo, "later", "Enter", "later", 0, "LATER", "77777", 42},
    {"BackspaceAtTheStartDoesNothing", Field::kHandle, "", "Backspace Backspace \"a\" Esc", "a", 1,
     "A", "4", 12},
    {"BackspaceAfterThreeLeavesFillInColour8", Field::kHandle, "", "\"abc\" Backspace Esc", "ab", 1,
     "AB\xF1", "448", 13},
    {"BackspaceThenRetype", Field::kHandle, "", "\"abc\" Backspace Backspace \"x\" Esc", "ax", 1,
     "AX\xF1", "448", 13},
    {"BackspaceIntoStoredText", Field::kHandle, "abc", "Backspace Esc", "ab", 1, "AB\xF1", "448",
     13},
    {"BackspaceOnTheThirdItemPutsBackAFullStop", Field::kThirdItem, "", "\"ab\" Backspace Esc", "a",
     1, "A.", "48", 19},
    {"FullFieldIgnoresFurtherKeys", Field::kHandle, "", "\"" + Repeat('a', 23) + "bc\" Esc",
     Repeat('a', 23), 1, Repeat('A', 23), Repeat('4', 23), 34},
    {"FullFieldStillTakesBackspace", Field::kHandle, "",
     "\"" + Repeat('a', 23) + "b\" Backspace \"c\" Esc", Repeat('a', 22) + "c", 1,
     Repeat('A', 22) + "C", Repeat('4', 23), 34},
    {"FullFieldStillTakesEnter", Field::kHandle, "", "\"" + Repeat('a', 24) + "\" Enter",
     Repeat('a', 23), 0, Repeat('A', 23), Repeat('7', 23), 34},
    {"ThirdItemTakesEleven", Field::kThirdItem, "", "\"abcdefghijklm\" Esc", "abcdefghijk", 1,
     "ABCDEFGHIJK", Repeat('4', 11), 29},
    {"InfoLineTakesForty", Field::kInfo, "", "\"" + Repeat('z', 41) + "\" Esc", Repeat('z', 40), 1,
     Repeat('Z', 40), Repeat('4', 40), 77},
    {"ExtendedKeysAreIgnoredWhole", Field::kHandle, "",
     "\"a\" Up Down Left Right Home End PgUp PgDn Ins Del F1 F12 #0 \"b\" Esc", "ab", 1, "AB", "44",
     13},
    {"ExtendedKeysOnAFullFieldChangeNothing", Field::kThirdItem, "abcdefghijk", "Up Enter",
     "abcdefghijk", 0, "ABCDEFGHIJK", Repeat('7', 11), 29},
    {"HighCodesAndGlyphCodesAreTaken", Field::kHandle, "", "#241 #1 #224 #255 Esc",
     "\xF1\x01\xE0\xFF", 1, "\xF1\x01\xE0\xFF", "4444", 15},
    {"BellIsStoredButDoesNotMoveTheCursor", Field::kHandle, "", "\"a\" #7 \"b\" Esc",
     "a\x07"
     "b",
     1, "AB", "44", 13},
    {"CtrlCIsAPlainCode", Field::kHandle, "", "Ctrl+C Esc", "\x03", 1, "\x03", "4", 12},
    {"DigitsFilter", Field::kBoardNumber, "", "\"1a2 3-+x9\" Tab Space Esc", "1239", 1, "1239",
     "4444", 20},
    {"DigitsIgnoreExtendedKeys", Field::kBoardNumber, "", "\"1\" Up Down F1 #0 \"2\" Esc", "12", 1,
     "12", "44", 18},
    {"DigitsRedrawnOnEnter", Field::kBoardNumber, "", "\"555\" Backspace Enter", "55", 0, "55\xF1",
     "778", 18},
    {"DigitsFieldTakesEighteen", Field::kBoardNumber, "", "\"" + Repeat('7', 20) + "\" Esc",
     Repeat('7', 18), 1, Repeat('7', 18), Repeat('4', 18), 34},
    // A digits field shows what it stores; only a text field upper-cases.
    {"DigitsShowStoredTextAsStored", Field::kBoardNumber, "ab", "Enter", "ab", 0, "ab", "77", 18},
    {"TextFieldAt255CharactersEchoesWithoutStoring", Field::kHandle, Repeat('\x07', 255),
     "\"a\" Esc", Repeat('\x07', 255), 1, "A", "4", 12},
    {"TextFieldTakesThe255thCharacter", Field::kHandle, Repeat('\x07', 254), "\"ab\" Esc",
     Repeat('\x07', 254) + "a", 1, "AB", "44", 13},
};

TABLE_TEST(EditField, FieldCase);

TEST_P(EditField, StoresShowsAndLeavesTheCursor) {
    const FieldCase& c = GetParam();
    host::Session session;
    // The keys are queued before the program runs, and each script ends with Enter or Esc, the
    // keys that finish a field.
    session.SetKeys(c.keys);
    std::string value;
    // Neither 0 nor 1, so the check fails if the program ends before finishFlag is copied.
    uint8_t finish = 9;
    FieldPlace place{};
    RunProgram(session, [&] {
        // Kept outside the lambda because the screen checks below need the position too.
        place = Place(c.field);
        *place.value = Counted(c.initial);
        if (place.digits) {
            EditDigits(*place.value, place.column, place.row, place.endColumn, place.fill);
        } else {
            EditText(*place.value, place.column, place.row, place.endColumn, place.fill);
        }
        // Copied while the program is still running, together with the flag.
        value = Text(*place.value);
        finish = finishFlag;
    });
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(finish, c.finish);
    // The whole field and the cell of its right cap.
    const int cells = place.endColumn - place.column + 1;
    // Pads the expectation to the full width with untouched blanks: the handle has 34 - 11 + 1 =
    // 24 cells, so "ABC" gets 21 spaces. The expected text must not be longer than the field, or
    // the unsigned count would wrap.
    std::string shown = c.shown + std::string(cells - c.shown.size(), ' ');
    // Colour 7 is that of the blank screen, so this also shows that the editor leaves the cap's
    // cell alone.
    std::string colours = c.colours + std::string(cells - c.colours.size(), '7');
    EXPECT_EQ(TextAt(session.pc(), place.column, place.row, cells), shown);
    EXPECT_EQ(ColoursAt(session.pc(), place.column, place.row, cells), colours);
    EXPECT_EQ(Cursor(session.pc()), (Position{c.cursorColumn, place.row}));
}

INSTANTIATE_TEST_SUITE_P(Keys, EditField, testing::ValuesIn(kFieldCases),
                         [](const testing::TestParamInfo<FieldCase>& info) {
                             // The case name becomes part of the test name, so it must be unique
                             // in the table and made of letters and digits.
                             return std::string(info.param.name);
                         });

// A line feed moves the insertion point a row down: later keys and Backspace go by the cursor,
// not by the length of the value.
TEST(EditFieldCursor, LineFeedMovesTheInsertionPointDown) {
    host::Session session;
    // After "ab" the cursor is at column 13 of row 14; the line feed keeps the column and goes to
    // row 15, where c is drawn. The two Backspaces then clear columns 13 and 12 of that row, while
    // the value loses c and the line feed.
    session.SetKeys("\"ab\" #10 \"c\" Backspace Backspace Esc");
    std::string value;
    RunProgram(session, [&] {
        EditText(answers.handle, 11, 14, 34, 241);
        value = Text(answers.handle);
    });
    // "c" went to column 13 of row 15; two Backspaces erased it and the cell before it there.
    EXPECT_EQ(value, "ab");
    // The b on row 14 is still shown, as the second Backspace erased the cell below it.
    EXPECT_EQ(TextAt(session.pc(), 11, 14, 3), "AB ");
    EXPECT_EQ(TextAt(session.pc(), 12, 15, 2), "\xF1\xF1");
    EXPECT_EQ(ColoursAt(session.pc(), 12, 15, 2), "88");
    EXPECT_EQ(Cursor(session.pc()), (Position{12, 15}));
}

}  // namespace
