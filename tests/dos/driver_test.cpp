// The DOSBox driver's own behaviour: the xdotool keys it sends for each key of a script, and that
// a run that does not end gives up in time, with a message, leaving no process behind.
#include <errno.h>
#include <sys/wait.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "host/common/key_script.h"
#include "tests/dos/dosbox_driver.h"

namespace {

using Args = std::vector<std::string>;

// Translates the script key by key, in script order, so one comparison checks both the arguments
// and the number of keys; an exception from either call ends the test that asked.
std::vector<Args> Sent(const std::string& script) {
    std::vector<Args> sent;
    for (const host::ScriptKey& key : host::ParseKeyScript(script)) {
        sent.push_back(dosbox::XdotoolArguments(key));
    }
    return sent;
}

TEST(XdotoolKeys, NamedKeysCharactersAndCodes) {
    EXPECT_EQ(Sent("Enter Esc Backspace Tab Space Up Down Left Right Home End PgUp PgDn Ins Del"),
              (std::vector<Args>{{"key", "Return"},
                                 {"key", "Escape"},
                                 {"key", "BackSpace"},
                                 {"key", "Tab"},
                                 {"key", "space"},
                                 {"key", "Up"},
                                 {"key", "Down"},
                                 {"key", "Left"},
                                 {"key", "Right"},
                                 {"key", "Home"},
                                 {"key", "End"},
                                 {"key", "Prior"},
                                 {"key", "Next"},
                                 {"key", "Insert"},
                                 {"key", "Delete"}}));
    EXPECT_EQ(
        Sent("F1 F10 F11 F12 Ctrl+C"),
        (std::vector<Args>{
            {"key", "F1"}, {"key", "F10"}, {"key", "F11"}, {"key", "F12"}, {"key", "ctrl+c"}}));
    // Letters and digits keep their case and go as themselves, while space and punctuation need
    // their X keysym names.
    EXPECT_EQ(Sent("\"aZ7 ~.\""), (std::vector<Args>{{"key", "a"},
                                                     {"key", "Z"},
                                                     {"key", "7"},
                                                     {"key", "space"},
                                                     {"key", "asciitilde"},
                                                     {"key", "period"}}));
    // A character code is typed as three keypad digits, so 7 becomes 0, 0, 7. Pressing and
    // releasing Alt sit in the same argument list as the digits, since Alt has to be down for all
    // of them.
    EXPECT_EQ(
        Sent("#200 #7"),
        (std::vector<Args>{{"keydown", "Alt_L", "key", "KP_2", "KP_0", "KP_0", "keyup", "Alt_L"},
                           {"keydown", "Alt_L", "key", "KP_0", "KP_0", "KP_7", "keyup", "Alt_L"}}));
}

TEST(XdotoolKeys, EveryPrintableCharacterHasAKey) {
    // Covers 32 to 126, the printable ASCII range; 127 is a control character, and still fits a
    // signed char when the loop ends.
    for (char c = 32; c < 127; ++c) {
        host::ScriptKey key{0, host::CharacterKey(c), false};
        EXPECT_NO_THROW(dosbox::XdotoolArguments(key)) << "character " << int(c);
    }
}

TEST(XdotoolKeys, CtrlBreakIsRefusedBeforeAnythingStarts) {
    dosbox::DosboxRun run;
    run.program = SMOKE_COM;
    // The ordinary key in front shows that a valid start does not get the script accepted.
    // std::invalid_argument is no std::runtime_error, so a run that failed or timed out could not
    // pass for the refusal.
    run.keys = "\"a\" CtrlBreak";
    EXPECT_THROW(dosbox::RunOnDosbox(run), std::invalid_argument);
}

TEST(DosboxDriver, GivesUpOnAProgramThatDoesNotEndAndStopsWhatItStarted) {
    dosbox::DosboxRun run;
    run.program = SMOKE_COM;  // waits for keys that never come
    // The message checked below names this number, so the two change together.
    run.timeoutSeconds = 4;
    try {
        dosbox::RunOnDosbox(run);
        FAIL() << "the run ended";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("did not end within 4 s"), std::string::npos) << message;
        // The failed run's folder is kept to look at; this one was expected.
        const std::string kept = "files kept in ";
        size_t at = message.find(kept);
        // Must stop the test here: npos plus the 14 characters of the phrase wraps round to 13,
        // and remove_all below would then be given a piece of unrelated text as its folder.
        ASSERT_NE(at, std::string::npos) << message;
        std::string folder = message.substr(at + kept.size());
        folder = folder.substr(0, folder.find(')'));
        // Looked at before the folder is removed, and with EXPECT, so that a missing picture still
        // lets the removal run.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "timeout.png"));
        std::filesystem::remove_all(folder);
    }
    // Xvfb, DOSBox and the tools were all children of this process; none is left.
    errno = 0;
    // With WNOHANG, waitpid gives 0 while a child still runs and a PID for one that has ended but
    // was not reaped; only -1 with ECHILD means that no child is left.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

}  // namespace
