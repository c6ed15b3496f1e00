/*
 * Carries a set of plain test answers into the program's global answers record and back, and
 * builds from the same set the request file that those answers should give. Counted and Text
 * convert between std::string and the counted form for both directions of the copy. RequestLines
 * works from the set alone, without reading the record, so its result does not depend on
 * StoreAnswers having run. RequestBytes joins those lines into a file, and SplitLines cuts such a
 * file back into them.
 */
#include "tests/requester/request_text.h"

#include <stdexcept>

#include "requester/answers.h"
#include "requester/request_art.h"

CountedString Counted(const std::string& text) {
    // The length is kept in one byte: without this check a text of 256 characters would be stored
    // with length 0.
    if (text.size() > 255) throw std::length_error("a counted string holds 255 characters");
    CountedString value{};
    value.length = static_cast<uint8_t>(text.size());
    for (size_t i = 0; i < text.size(); ++i) value.chars[i] = static_cast<uint8_t>(text[i]);
    return value;
}

std::string Text(const CountedString& value) {
    // The stored length bounds the text, so a zero byte inside it is kept and whatever lies after
    // it is ignored.
    return std::string(reinterpret_cast<const char*>(value.chars), value.length);
}

// A text over 255 characters makes Counted throw midway, with the fields before it already
// replaced.
void StoreAnswers(const AnswerSet& set) {
    answers.handle = Counted(set.handle);
    answers.boardName = Counted(set.boardName);
    answers.boardNumber = Counted(set.boardNumber);
    answers.voiceNumber = Counted(set.voiceNumber);
    answers.realName = Counted(set.realName);
    for (int i = 0; i < 3; ++i) {
        answers.kinds[i] = set.kinds[i];
        answers.extras[i] = set.extras[i];
    }
    answers.thirdItemName = Counted(set.thirdItemName);
    answers.artist = Counted(set.artist);
    for (int i = 0; i < 8; ++i) answers.info[i] = Counted(set.info[i]);
}

AnswerSet StoredAnswers() {
    AnswerSet set;
    set.handle = Text(answers.handle);
    set.boardName = Text(answers.boardName);
    set.boardNumber = Text(answers.boardNumber);
    set.voiceNumber = Text(answers.voiceNumber);
    set.realName = Text(answers.realName);
    for (int i = 0; i < 3; ++i) {
        set.kinds[i] = answers.kinds[i];
        set.extras[i] = answers.extras[i];
    }
    set.thirdItemName = Text(answers.thirdItemName);
    set.artist = Text(answers.artist);
    for (int i = 0; i < 8; ++i) set.info[i] = Text(answers.info[i]);
    return set;
}

namespace {

// The nine option lines, by row and by which of the row's two items is ticked.
const char* const kBothTicked[3] = {
    "  ansi  [\xFE]      login ansi  [\xFE]",
    "  ascii [\xFE]      advert logo [\xFE]",
    "  vga   [\xFE]      ........... [\xFE]",
};
const char* const kFirstOnly[3] = {
    "  ansi  [\xFE]      login ansi  [ ]",
    "  ascii [\xFE]      advert logo [ ]",
    "  vga   [\xFE]      ........... [ ]",
};
const char* const kSecondOnly[3] = {
    "  ansi  [ ]      login ansi  [\xFE]",
    "  ascii [ ]      advert logo [\xFE]",
    "  vga   [ ]      ........... [\xFE]",
};

}  // namespace

std::vector<std::string> RequestLines(const AnswerSet& set) {
    std::vector<std::string> lines(requestLogo, requestLogo + 15);
    lines.push_back("");
    lines.push_back("  handle [" + set.handle + "]");
    lines.push_back("  boardname [" + set.boardName + "]");
    lines.push_back("  boardnumber [" + set.boardNumber + "]");
    lines.push_back("  voicenumber [" + set.voiceNumber + "]");
    lines.push_back("  realname [" + set.realName + "]");
    lines.push_back("");
    // Only the value 1 counts as ticked, and a row with neither item ticked gives no line at all.
    // With kinds {1, 0, 0}, extras {0, 0, 1} and the name "xtra", row 0 takes kFirstOnly, row 1 is
    // left out, and row 2 takes kSecondOnly followed by " xtra".
    for (int r = 0; r < 3; ++r) {
        std::string line;
        if (set.kinds[r] == 1 && set.extras[r] == 1)
            line = kBothTicked[r];
        else if (set.kinds[r] == 1)
            line = kFirstOnly[r];
        else if (set.extras[r] == 1)
            line = kSecondOnly[r];
        else
            continue;
        // The third item's name, while it is ticked, after the row's line and a blank.
        if (r == 2 && set.extras[2] == 1 && !set.thirdItemName.empty()) {
            line += " " + set.thirdItemName;
        }
        lines.push_back(line);
    }
    // Added even when no row is ticked, so two blank lines then follow the realname.
    lines.push_back("");
    lines.push_back("  preferable");
    lines.push_back("  artist [" + set.artist + "]");
    lines.push_back("");
    lines.push_back("  InPho:");
    for (const std::string& info : set.info) lines.push_back("  [" + info + "]");
    lines.push_back("");
    lines.push_back("  DaLVEK'96 REQUESTER");
    for (const char* credit : creditLines) lines.push_back(credit);
    return lines;
}

std::string RequestBytes(const AnswerSet& set) {
    std::string bytes;
    for (const std::string& line : RequestLines(set)) bytes += line + "\r\n";
    return bytes;
}

// Only the pair CR LF ends a line; a lone CR or LF stays in the text. "a\r\n\r\nb" gives "a", ""
// and "b", and empty input gives no lines.
std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(bytes.substr(start, end - start));
    }
    // After a final CR LF start equals the size, so no extra empty line is added.
    if (start != bytes.size()) lines.push_back(bytes.substr(start));  // an unterminated tail
    return lines;
}
