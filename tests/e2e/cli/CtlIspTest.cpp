// Sensor register commands end to end: the frames of both address forms, hexadecimal
// arguments, the count cut to eight, and a read that gets no byte.
#include <gtest/gtest.h>

#include "CtlFixture.h"

namespace {

// The arguments are hexadecimal without a prefix. The address goes out high byte first as 30 08,
// followed by the single value byte 80.
TEST_F(CtlTest, IspWrite16SendsTheSixteenBitFrame)
{
    const CtlResult r = CtlJson({"isp-write", "--sensor", "ov10633", "3008", "80"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const Json j = ParseObject(r);
    EXPECT_EQ(j["address"].number, 0x3008);
    EXPECT_EQ(j["value"].number, 0x80);
    EXPECT_TRUE(m_sim->WaitForLog("[5A A5 00 06 00 00 30 30 08 80 FF]", 5000)) << m_sim->LogText();
}

TEST_F(CtlTest, IspWrite8SendsTheEightBitFrame)
{
    const CtlResult r = CtlJson({"isp-write", "--sensor", "po3100k", "1F", "05"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_EQ(ParseObject(r)["address"].number, 0x1F);
    EXPECT_TRUE(m_sim->WaitForLog("[5A A5 00 06 00 00 32 1F 05 00 FF]", 5000)) << m_sim->LogText();
}

TEST_F(CtlTest, IspReadReadsConsecutiveRegistersAndWhatWasWritten)
{
    // The write is a run of its own and has to come first: the A5 read back below can only have
    // been kept by the camera.
    ASSERT_EQ(Ctl({"isp-write", "--sensor", "ov10633", "3011", "A5"}).exitCode, 0);
    const CtlResult r = CtlJson({"isp-read", "--sensor", "ov10633", "3010", "4"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const Json j = ParseObject(r);
    EXPECT_EQ(j.Keys(), (std::vector<std::string>{"address", "values"}));
    EXPECT_EQ(j["address"].number, 0x3010);
    // Registers not written read as their low address byte here (10, 12, 13), so a skipped or
    // repeated address would show.
    EXPECT_EQ(j["values"].Numbers(), (std::vector<int64_t>{0x10, 0xA5, 0x12, 0x13}));
    // Each register has its own request. Finding those for 3010 and 3013 shows where the run of
    // four starts and ends.
    for (const char* frame : {"[5A A5 00 05 00 01 30 30 10 FF]", "[5A A5 00 05 00 01 30 30 13 FF]"})
        EXPECT_NE(m_sim->LogText().find(frame), std::string::npos) << frame;
}

TEST_F(CtlTest, IspReadCountIsHexAndCutToEight)
{
    for (const char* count : {"10", "80000000"}) {
        const CtlResult r = CtlJson({"isp-read", "--sensor", "po3100k", "20", count});
        ASSERT_EQ(r.exitCode, 0) << Describe(r);
        const std::vector<int64_t> values = ParseObject(r)["values"].Numbers();
        ASSERT_EQ(values.size(), 8u) << count;
        // camsim's 8-bit registers start as FF - address.
        EXPECT_EQ(values.front(), 0xFF - 0x20);
        EXPECT_EQ(values.back(), 0xFF - 0x27);
    }
}

// Without a count one register is read. The JSON still appears, with null in the place of the
// value, while the exit code and the address on stderr report the failure.
TEST_F(CtlTest, IspReadWithoutAnswerMarksTheRegisterAndExitsOne)
{
    StartSim({"--silent"});
    const CtlResult r = CtlJson({"isp-read", "--sensor", "ov10633", "3010"});
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_EQ(ParseObject(r)["values"].items.at(0).type, Json::Type::Null) << r.out;
    EXPECT_NE(r.err.find("3010"), std::string::npos) << r.err;
}

// A bare byte names no register: with replies one wait late, 3010's byte would come during
// 3011's wait, so the read ends at its first missing byte.
TEST_F(CtlTest, IspReadEndsAtTheFirstRegisterThatGaveNothing)
{
    StartSim({"--delay", "6000"});
    const CtlResult r = CtlJson({"isp-read", "--sensor", "ov10633", "3010", "3"});
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    const Json j = ParseObject(r);
    ASSERT_EQ(j["values"].items.size(), 1u) << r.out;
    EXPECT_EQ(j["values"].items[0].type, Json::Type::Null) << r.out;
    EXPECT_EQ(m_sim->LogText().find("reg 0x3011"), std::string::npos) << m_sim->LogText();
}

}  // namespace
