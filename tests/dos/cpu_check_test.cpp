// The processor check at the start of each .COM, run on a model of an 8086, a 286 and a 386 in
// real mode: before the 386 the program writes its one line through DOS and ends with exit code
// 1, having run only 8086 instructions and written nothing but its stack; on a 386 it goes on to
// its 32-bit code with FLAGS as they were.
#include <stdio.h>

#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/dos/real_mode_model.h"

namespace {

using real_mode::Processor;

struct Program {
    const char* name;
    const char* path;
};

std::vector<uint8_t> ReadImage(const char* path) {
    std::vector<uint8_t> image;
    if (FILE* file = fopen(path, "rb")) {
        int c;
        while ((c = fgetc(file)) != EOF) image.push_back(uint8_t(c));
        fclose(file);
    }
    return image;
}

// FLAGS as DOS may hand them over: interrupts on; and with the direction flag and the status
// flags set too. The check may change the status flags, not trap, interrupt, IOPL and NT; the
// start-up's own code clears the direction flag after it.
const uint16_t kStartFlags[] = {0x0202, 0x0EC3};
const uint16_t kKeptFlags = 0x7300;

class CpuCheckTest : public testing::TestWithParam<std::tuple<Program, Processor, uint16_t>> {};

TEST_P(CpuCheckTest, RefusesBeforeThe386AndGoesOnWithFlagsKeptOnIt) {
    const auto& [program, processor, flags] = GetParam();
    std::vector<uint8_t> image = ReadImage(program.path);
    ASSERT_FALSE(image.empty()) << program.path;
    real_mode::Outcome outcome = real_mode::RunCom(image, processor, flags);

    EXPECT_TRUE(outcome.writes.empty()) << "wrote outside its stack";
    if (processor == Processor::k386) {
        EXPECT_FALSE(outcome.ended);
        EXPECT_EQ(outcome.output, "");
        EXPECT_EQ(outcome.stoppedOn, 0x66)
            << "at " << std::hex << outcome.stoppedAt << ": the first 32-bit instruction";
        EXPECT_EQ(outcome.flags & kKeptFlags, flags & kKeptFlags);
    } else {
        EXPECT_TRUE(outcome.ended)
            << "stopped at " << std::hex << outcome.stoppedAt << " on " << int(outcome.stoppedOn);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.output, std::string(program.name) + " needs a 386 or later.\r\n");
        EXPECT_EQ(outcome.flags & 0x0700, flags & 0x0700) << "trap, interrupt and direction";
    }
    EXPECT_LT(outcome.instructions, 30u) << "keep it small";
}

std::string Name(const testing::TestParamInfo<CpuCheckTest::ParamType>& info) {
    static const char* const kProcessors[] = {"On8086", "On286", "On386"};
    return std::string(std::get<0>(info.param).name) + kProcessors[int(std::get<1>(info.param))] +
           "Flags" + std::to_string(std::get<2>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Programs, CpuCheckTest,
                         testing::Combine(testing::Values(Program{"REQUESTR", REQUESTR_COM},
                                                          Program{"INFOSCRN", INFOSCRN_COM}),
                                          testing::Values(Processor::k8086, Processor::k286,
                                                          Processor::k386),
                                          testing::ValuesIn(kStartFlags)),
                         Name);

}  // namespace
