// The form's laps: which field each key goes to, where Esc ends the form, the third-item field
// that comes and goes with its tick, and the request file written from what the laps left.
#include <gtest/gtest.h>

#include <string>

#include "requester/answers.h"
#include "requester/form.h"
#include "requester/request_file.h"
#include "tests/requester/request_text.h"
#include "tests/support.h"

namespace {

using namespace support;

// "text" then Enter, for one field.
std::string Type(const std::string& text) { return "\"" + text + "\" Enter "; }

// Handle, board name, board number, voice number and real name.
const std::string kFiveFields = Type("h") + Type("b") + Type("1") + Type("2") + Type("r");
const std::string kFiveEnters = "Enter Enter Enter Enter Enter ";
const std::string kTickThird = "Down Down Space Enter ";
std::string EightInfoLines() {
    std::string keys;
    for (char i = '1'; i <= '8'; ++i) keys += Type(std::string("i") + i);
    return keys;
}
const std::string kLaterFields = Type("a") + EightInfoLines();  // artist and info lines

AnswerSet FirstLap() {
    AnswerSet set;
    set.handle = "h";
    set.boardName = "b";
    set.boardNumber = "1";
    set.voiceNumber = "2";
    set.realName = "r";
    set.artist = "a";
    for (int i = 0; i < 8; ++i) set.info[i] = "i" + std::to_string(i + 1);
    return set;
}

struct LapCase {
    const char* name;
    std::string keys;
    AnswerSet expected;
};

// Test names carry the case; the case itself is not printed.

AnswerSet With(AnswerSet set, void (*change)(AnswerSet&)) {
    change(set);
    return set;
}

const LapCase kLapCases[] = {
    {"EscInTheFirstField", "Esc", {}},
    {"EscInATextFieldKeepsWhatWasTyped", "\"hX\" Esc",
     With({}, [](AnswerSet& s) { s.handle = "hX"; })},
    {"EscInADigitsField", Type("h") + Type("b") + "\"12x\" Esc",
     With({},
          [](AnswerSet& s) {
              s.handle = "h";
              s.boardName = "b";
              s.boardNumber = "12";
          })},
    {"EscInAnOptionList", kFiveEnters + "Space Down Esc",
     With({},
          [](AnswerSet& s) {
              s.kinds = {1, 0, 0};
          })},
    {"LapWithoutTheThirdItemField", kFiveFields + "Enter Enter " + kLaterFields + "\"H\" Esc",
     With(FirstLap(), [](AnswerSet& s) { s.handle = "hH"; })},
    {"ThirdItemFieldRightAfterTheExtrasList",
     kFiveFields + "Enter " + kTickThird + Type("t") + kLaterFields + "\"x\" Esc",
     With(FirstLap(),
          [](AnswerSet& s) {
              s.handle = "hx";
              s.extras = {0, 0, 1};
              s.thirdItemName = "t";
          })},
    {"ThirdItemFieldGoesOnFromItsName",
     kFiveFields + "Enter " + kTickThird + Type("t") + kLaterFields + kFiveEnters +
         "Enter Enter \"u\" Esc",
     With(FirstLap(),
          [](AnswerSet& s) {
              s.extras = {0, 0, 1};
              s.thirdItemName = "tu";
          })},
    {"UntickingDropsTheFieldAndKeepsTheName",
     kFiveFields + "Enter " + kTickThird + Type("t") + kLaterFields + kFiveEnters + "Enter " +
         kTickThird + "\"q\" Esc",
     With(FirstLap(),
          [](AnswerSet& s) {
              s.artist = "aq";
              s.thirdItemName = "t";
          })},
    {"EscInTheExtrasListSkipsTheThirdItemField", kFiveEnters + "Enter Down Down Space Esc",
     With({},
          [](AnswerSet& s) {
              s.extras = {0, 0, 1};
          })},
    {"EscOnTheLastInfoLine",
     kFiveFields + "Space Enter Down Space Enter " + Type("a") +
         "\"1\" Enter Enter Enter Enter Enter Enter Enter \"8\" Esc",
     With(FirstLap(),
          [](AnswerSet& s) {
              s.kinds = {1, 0, 0};
              s.extras = {0, 1, 0};
              s.info = {"1", "", "", "", "", "", "", "8"};
          })},
};

TABLE_TEST(Laps, LapCase);

// The form runs until Esc and returns; the request file carries what the laps left.
TEST_P(Laps, FieldsAnswersAndFile) {
    const LapCase& c = GetParam();
    host::Session session;
    session.SetKeys(c.keys);
    AnswerSet stored;
    bool returned = false;
    uint8_t finish = 0;
    RunProgram(session, [&] {
        RunForm();
        returned = true;
        finish = finishFlag;
        stored = StoredAnswers();
        WriteRequest();
    });
    ASSERT_TRUE(returned);
    EXPECT_EQ(finish, 1);
    EXPECT_EQ(stored.handle, c.expected.handle);
    EXPECT_EQ(stored.boardName, c.expected.boardName);
    EXPECT_EQ(stored.boardNumber, c.expected.boardNumber);
    EXPECT_EQ(stored.voiceNumber, c.expected.voiceNumber);
    EXPECT_EQ(stored.realName, c.expected.realName);
    EXPECT_EQ(stored.kinds, c.expected.kinds);
    EXPECT_EQ(stored.extras, c.expected.extras);
    EXPECT_EQ(stored.thirdItemName, c.expected.thirdItemName);
    EXPECT_EQ(stored.artist, c.expected.artist);
    EXPECT_EQ(stored.info, c.expected.info);
    EXPECT_EQ(session.ReadFile("DALVEK.REQ"), RequestBytes(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Keys, Laps, testing::ValuesIn(kLapCases),
                         [](const testing::TestParamInfo<LapCase>& info) {
                             return std::string(info.param.name);
                         });

// A key that would reach a further field makes the run fail: the script is spent.
TEST(Laps, NoKeyButEscEndsTheForm) {
    host::Session session;
    session.SetKeys(kFiveFields + "Enter Enter " + kLaterFields);
    EXPECT_THROW(RunProgram(session, [] { RunForm(); }), std::runtime_error);
}

TEST(Laps, InfoLinesAreEmptiedBeforeTheFirstLapAndTheRestKept) {
    host::Session session;
    session.SetKeys("Esc");
    AnswerSet stored;
    RunProgram(session, [&] {
        AnswerSet earlier = FirstLap();
        earlier.info.fill("old");
        earlier.kinds = {0, 1, 0};
        StoreAnswers(earlier);
        RunForm();
        stored = StoredAnswers();
    });
    AnswerSet expected = FirstLap();
    expected.kinds = {0, 1, 0};
    expected.info = {};
    EXPECT_EQ(stored.handle, expected.handle);
    EXPECT_EQ(stored.artist, expected.artist);
    EXPECT_EQ(stored.kinds, expected.kinds);
    EXPECT_EQ(stored.info, expected.info);
    EXPECT_EQ(TextAt(session.pc(), 11, 14, 2), "H ");
}

// After the eighth info line the handle field comes back showing its text in the active colour,
// while the fields left by Enter rest in colour 7.
TEST(Laps, LaterLapRedrawsStoredText) {
    host::Session session;
    session.SetKeys(kFiveFields + "Enter Enter " + kLaterFields + "Esc");
    RunProgram(session, [] { RunForm(); });
    EXPECT_EQ(TextAt(session.pc(), 11, 14, 2), "H ");
    EXPECT_EQ(ColoursAt(session.pc(), 11, 14, 1), "4");
    EXPECT_EQ(TextAt(session.pc(), 14, 15, 1), "B");
    EXPECT_EQ(ColoursAt(session.pc(), 14, 15, 1), "7");
    EXPECT_EQ(TextAt(session.pc(), 37, 23, 2), "I8");
    EXPECT_EQ(ColoursAt(session.pc(), 37, 23, 2), "77");
    EXPECT_EQ(Cursor(session.pc()), (Position{12, 14}));
}

}  // namespace
