// The request file as it must come out for a set of answers, built from the file's fixed texts
// independently of the writer, and the answers record filled from plain test values.
#pragma once

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

#include "display/counted_string.h"

struct AnswerSet {
    std::string handle, boardName, boardNumber, voiceNumber, realName;
    std::array<uint16_t, 3> kinds{};
    std::array<uint16_t, 3> extras{};
    std::string thirdItemName, artist;
    std::array<std::string, 8> info{};
};

CountedString Counted(const std::string& text);
std::string Text(const CountedString& value);

// Copies the set into the program's answers record.
void StoreAnswers(const AnswerSet& set);
// Reads the program's answers record back.
AnswerSet StoredAnswers();

// The lines of the request file for these answers, without their CR LF.
std::vector<std::string> RequestLines(const AnswerSet& set);
// The whole file: every line followed by CR LF.
std::string RequestBytes(const AnswerSet& set);
std::vector<std::string> SplitLines(const std::string& bytes);
