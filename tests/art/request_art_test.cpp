// The request file's logo and credit lines.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "requester/request_art.h"

namespace {

// Pins down the fixed text written around a request: fifteen logo lines with their exact lengths
// and permitted characters, and three credit lines whose parts stand at fixed positions. Both
// tests read the string tables directly and name the failing line through a trace.
TEST(RequestLogo, LinesHaveTheirLengthsAndOnlyBlockCharacters) {
    const size_t lengths[15] = {68, 68, 68, 68, 78, 66, 68, 68, 68, 68, 68, 68, 77, 71, 70};
    for (int i = 0; i < 15; ++i) {
        const std::string line = requestLogo[i];
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(line.size(), lengths[i]);
        // Codes above 127 would be negative in a signed char, so the set and the loop both use
        // unsigned char.
        std::set<unsigned char> allowed = {32, 176, 178, 219, 220, 223};
        if (i == 12) allowed.insert(221);
        for (unsigned char c : line) EXPECT_TRUE(allowed.count(c)) << int(c);
        EXPECT_NE(line.back(), ' ');
    }
    EXPECT_NE(std::string(requestLogo[12]).find('\xDD'), std::string::npos);
    const std::string last = requestLogo[14];
    EXPECT_EQ(last[last.size() - 4], ' ');
    for (size_t i = last.size() - 3; i < last.size(); ++i) EXPECT_NE(last[i], ' ');
}

TEST(CreditLines, RolePhraseHandleAndAddressLineUp) {
    const char* roles[3] = {"CoDiNG DoNE By", "BuGFix DoNE By", "DsIGn DoNE By"};
    for (int i = 0; i < 3; ++i) {
        const std::string line = creditLines[i];
        SCOPED_TRACE(line);
        const std::string head = std::string("  ") + roles[i] + " ";
        ASSERT_EQ(line.compare(0, head.size(), head), 0);
        // Asserted before the indexing below, which reads up to line[25] and takes the address
        // from position 26.
        ASSERT_GT(line.size(), 26u);
        EXPECT_EQ(line[25], '(');
        EXPECT_EQ(line[24], ' ');
        const std::string handle =
            line.substr(head.size(), line.find(' ', head.size()) - head.size());
        EXPECT_FALSE(handle.empty());
        for (size_t c = head.size() + handle.size(); c < 25; ++c) EXPECT_EQ(line[c], ' ');
        EXPECT_EQ(line.back(), ')');
        // Leaves out the closing bracket: 26 characters come before the address and one after it,
        // hence size - 27.
        const std::string address = line.substr(26, line.size() - 27);
        EXPECT_NE(address.find('@'), std::string::npos);
        EXPECT_EQ(address.find_first_of(" ()"), std::string::npos);
    }
}

}  // namespace
