// The DOS machine layer on DOSBox: Delay where the BIOS refuses its wait, the critical-error
// handler's answer for each combination of allowed actions, and the vectors through every way
// the program ends.
#include <stdio.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/dos/dosbox_driver.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

TEST(WaitOnDosbox, HoldsItsTimeByTheTickWhereTheBiosRefuses) {
    dosbox::DosboxRun run;
    run.program = TICKWAIT_COM;
    // A fixed speed, as a real machine has: on "max", DOSBox changes its cycles a millisecond
    // with the host's load, which a loop calibrated against the last tick cannot follow.
    run.cycles = "fixed 20000";
    dosbox::DosboxResult dos = dosbox::RunOnDosbox(run);
    ASSERT_EQ(dos.exitCode, 0) << dos.standardOutput;
    unsigned second = 0, shortOnes = 0, refused = 0;
    ASSERT_EQ(sscanf(dos.standardOutput.c_str(),
                     "1000 ms: %u ticks\r\n200 x 1 ms: %u ticks\r\nrefused: %u", &second,
                     &shortOnes, &refused),
              3)
        << dos.standardOutput;
    EXPECT_EQ(refused, 201u) << "every Delay asked the BIOS first";
    // From a tick edge, 1 s is 18.2 ticks: 17 to 19 ticks have passed at its end when it lasted
    // 1 s give or take a tick.
    EXPECT_GE(second, 17u);
    EXPECT_LE(second, 19u);
    // 200 ms in all; more than a tick shows that they wait, under 11 ticks that each is under
    // 3 ms.
    EXPECT_GE(shortOnes, 1u);
    EXPECT_LE(shortOnes, 10u);
}

TEST(CriticalErrorOnDosbox, AnswersFailElseIgnoreElseAbortAndKeepsTheDeviceError) {
    dosbox::DosboxRun run;
    run.program = CRITERR_COM;
    dosbox::DosboxResult dos = dosbox::RunOnDosbox(run);
    ASSERT_EQ(dos.exitCode, 0) << dos.standardOutput;
    std::vector<std::string> lines = Lines(dos.standardOutput);
    ASSERT_EQ(lines.size(), 16u) << dos.standardOutput;
    // Allowed actions (AH bits 3 Fail, 4 Retry, 5 Ignore) against the answer in AL.
    const char* const kAnswers[8] = {"02", "03", "02", "03", "00", "03", "00", "03"};
    for (int actions = 0; actions < 8; ++actions) {
        for (int device = 0; device < 2; ++device) {
            char expected[64];
            snprintf(expected, sizeof expected, "AH=%02X AL=%s error=%02X kept",
                     actions << 3 | (device ? 0x80 : 0x01), kAnswers[actions],
                     actions + device * 8);
            EXPECT_EQ(lines[actions * 2 + device], expected);
        }
    }
}

// VECTORS.COM's lines by their first word: the parent's (P), the children's (T), and one for
// each ending.
struct VectorsRun {
    std::vector<std::string> parent;
    std::vector<std::vector<std::string>> children;
    std::map<std::string, std::vector<std::string>> endings;
    std::vector<std::string> breakFlag;
};

TEST(VectorsOnDosbox, TakenInOrderAndBackAfterEveryEnding) {
    dosbox::DosboxRun run;
    run.program = VECTORS_COM;
    dosbox::DosboxResult dos = dosbox::RunOnDosbox(run);
    ASSERT_EQ(dos.exitCode, 0) << dos.standardOutput;
    VectorsRun vectors;
    for (const std::string& line : Lines(dos.standardOutput)) {
        std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        if (words[0] == "P") {
            vectors.parent = words;
        } else if (words[0] == "T") {
            vectors.children.push_back(words);
        } else if (words[0] == "BF") {
            vectors.breakFlag = words;
        } else if (words[0].size() == 1) {
            vectors.endings[words[0]] = words;
        }
    }
    ASSERT_EQ(vectors.parent.size(), 6u) << dos.standardOutput;
    const std::string parentSegment = vectors.parent[1];
    const std::string before1B = vectors.parent[2], before23 = vectors.parent[4],
                      before24 = vectors.parent[5];

    // In the child, all four point into its own segment.
    ASSERT_EQ(vectors.children.size(), 5u) << dos.standardOutput;
    for (const auto& child : vectors.children) {
        ASSERT_EQ(child.size(), 6u);
        for (size_t i = 2; i < 6; ++i) EXPECT_EQ(child[i].substr(0, 4), child[1]) << i;
    }

    struct Ending {
        const char* letter;
        const char* exitCode;
        const char* vectorsSet;
    };
    const Ending kEndings[] = {
        {"E", "07", "23 24 1B 1B 24 23"},  // EndProgram
        {"C", "FF", "23 24 1B 1B 24 23"},  // the Ctrl+Break stop
        {"I", "03", "23 24 1B 1B 24 23"},  // the I/O-error stop
        {"R", "00", "23 24 1B 1B 24 23"},  // a return from ProgramEntry
        {"A", "09", "23 24 1B"},           // DOS's own ending: the terminate address does it
    };
    for (const Ending& ending : kEndings) {
        SCOPED_TRACE(ending.letter);
        const std::vector<std::string>& words = vectors.endings[ending.letter];
        ASSERT_GE(words.size(), 7u) << dos.standardOutput;
        EXPECT_EQ(words[1], ending.exitCode);
        EXPECT_EQ(words[2], before1B);
        // INT 22h is the parent's return from its call to start the child, as DOS set it.
        EXPECT_EQ(words[3].substr(0, 4), parentSegment);
        EXPECT_EQ(words[4], before23);
        EXPECT_EQ(words[5], before24);
        std::string set;
        for (size_t i = 7; i < words.size(); ++i) set += (set.empty() ? "" : " ") + words[i];
        EXPECT_EQ(set, ending.vectorsSet);
    }

    // The break handler clears the BIOS's own flag, so that no DOS kernel acts on it later.
    ASSERT_EQ(vectors.breakFlag.size(), 3u) << dos.standardOutput;
    EXPECT_NE(std::stoul(vectors.breakFlag[1], nullptr, 16) & 0x80, 0u) << "set before";
    EXPECT_EQ(std::stoul(vectors.breakFlag[2], nullptr, 16) & 0x80, 0u) << "cleared after";
}

}  // namespace
