#include "requester/request_file.h"

#include <stdint.h>

#include "machine/program.h"
#include "requester/answers.h"
#include "requester/request_art.h"

PROGRAM_DATA TextFile requestFile;

namespace {

constexpr uint8_t kTickedBox = 254;   // the filled square in a ticked box
constexpr uint8_t kThirdItemRow = 2;  // counted from 0

void EndOfLine() {
    EndLine(requestFile);
    CheckIo();
}

void Line(const char* text) {
    WriteText(requestFile, text);
    EndOfLine();
}

// A labelled value: the label and "[" line up with the field's cap on the form screen.
void ValueLine(const char* label, const CountedString& value) {
    WriteText(requestFile, label);
    WriteText(requestFile, value);
    WriteChar(requestFile, ']');
    EndOfLine();
}

// One line per row of the two tick lists, none when neither item of the row is ticked. Both
// boxes stand in the columns of the form's tick cells. Row 3's second item is the eleven dots
// of the form; the name typed for it, while it is ticked, follows the line after a blank.
void OptionLine(uint8_t row) {
    static const char* const firstNames[3] = {"  ansi  [", "  ascii [", "  vga   ["};
    static const char* const secondNames[3] = {"login ansi ", "advert logo", "..........."};
    const bool first = answers.kinds[row] == 1;
    const bool second = answers.extras[row] == 1;
    if (!first && !second) {
        return;
    }
    WriteText(requestFile, firstNames[row]);
    WriteChar(requestFile, first ? kTickedBox : ' ');
    WriteText(requestFile, "]      ");
    WriteText(requestFile, secondNames[row]);
    WriteText(requestFile, " [");
    WriteChar(requestFile, second ? kTickedBox : ' ');
    WriteChar(requestFile, ']');
    if (row == kThirdItemRow && second && answers.thirdItemName.length > 0) {
        WriteChar(requestFile, ' ');
        WriteText(requestFile, answers.thirdItemName);
    }
    EndOfLine();
}

}  // namespace

void WriteRequest() {
    CreateTextFile(requestFile, "DALVEK.REQ");
    CheckIo();
    for (const char* line : requestLogo) {
        Line(line);
    }
    Line("");
    ValueLine("  handle [", answers.handle);
    ValueLine("  boardname [", answers.boardName);
    ValueLine("  boardnumber [", answers.boardNumber);
    ValueLine("  voicenumber [", answers.voiceNumber);
    ValueLine("  realname [", answers.realName);
    Line("");
    for (uint8_t row = 0; row < 3; ++row) {
        OptionLine(row);
    }
    Line("");
    Line("  preferable");
    ValueLine("  artist [", answers.artist);
    Line("");
    Line("  InPho:");
    for (const CountedString& info : answers.info) {
        ValueLine("  [", info);
    }
    Line("");
    Line("  DaLVEK'96 REQUESTER");
    for (const char* line : creditLines) {
        Line(line);
    }
    CloseTextFile(requestFile);
    CheckIo();
}
