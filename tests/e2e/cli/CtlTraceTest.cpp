// morvenctl --trace: the decoded frames of a command, one line each, beside its unchanged output.
#include <gtest/gtest.h>

#include <sstream>

#include "CtlFixture.h"

namespace {

// `text` keeps the whole line, time included; `ms` is the same time as a number, for comparing.
struct TraceLine {
    double ms = 0;
    std::string text;
};

// The trace lines of `text` (a line starts with the time in ms since the port opened).
std::vector<TraceLine> TraceLines(const std::string& text)
{
    std::vector<TraceLine> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        char* end = nullptr;
        const double ms = std::strtod(line.c_str(), &end);
        // strtod leaves `end` at the start when the line has no number. What follows the number
        // must begin with " ms" and two blanks, so other messages on stderr are passed over.
        if (end != line.c_str() && std::string(end).rfind(" ms  ", 0) == 0)
            lines.push_back({ms, line});
    }
    return lines;
}

// Gives the first match, or lines.size() when there is none; callers check against the size before
// they use the index.
size_t Find(const std::vector<TraceLine>& lines, const std::string& what)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].text.find(what) != std::string::npos)
            return i;
    return lines.size();
}

std::string Joined(const std::vector<TraceLine>& lines)
{
    std::string text;
    for (const TraceLine& l : lines)
        text += l.text + "\n";
    return text;
}

using CtlTraceTest = CtlTest;

TEST_F(CtlTraceTest, ParamsTracesTheRequestAndTheDecodedReplyAndLeavesStdoutAlone)
{
    const CtlResult plain = CtlJson({"params"});
    // With "-" the trace goes to stderr, so stdout can be compared byte for byte with the untraced
    // run.
    const CtlResult traced = Ctl({"--trace", "-", "--json", "params"});
    ASSERT_EQ(traced.exitCode, 0) << Describe(traced);
    EXPECT_EQ(traced.out, plain.out);

    const auto lines = TraceLines(traced.err);
    const size_t request = Find(lines, "发送  机芯协议  读取机芯参数  | 5A A5 00 02 08 0C FF");
    const size_t reply = Find(lines, "接收  机芯协议  机芯参数应答  波特率=9600");
    ASSERT_LT(request, lines.size()) << traced.err;
    ASSERT_LT(reply, lines.size()) << traced.err;
    EXPECT_LT(request, reply);
    // Strictly later, so the printed times must be fine enough to tell request from reply.
    EXPECT_LT(lines[request].ms, lines[reply].ms);
    EXPECT_NE(lines.front().text.find("端口打开"), std::string::npos) << traced.err;
    EXPECT_NE(lines.back().text.find("端口关闭"), std::string::npos) << traced.err;
    // Port opened, request, reply, port closed: a further frame or a repeated line would fail
    // here.
    EXPECT_EQ(lines.size(), 4u) << Joined(lines);
}

TEST_F(CtlTraceTest, PressAndHoldTracesTheMotionAndTheStopFrame)
{
    const CtlResult r = Ctl({"--trace", "-", "control", "--protocol", "pelcod", "zoom-tele", "--hold", "200"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const auto lines = TraceLines(r.err);
    // The Pelco-D checksum is the sum of the bytes after FF, modulo 256: 01 + 00 + 20 + 00 + 00 =
    // 21. The stop frame sums to 01.
    const size_t tele = Find(lines, "发送  Pelco-D  变倍 望远  地址=1 校验=0x21  | FF 01 00 20 00 00 21");
    const size_t stop = Find(lines, "发送  Pelco-D  停止  地址=1 校验=0x01  | FF 01 00 00 00 00 01");
    ASSERT_LT(tele, lines.size()) << r.err;
    ASSERT_LT(stop, lines.size()) << r.err;
    EXPECT_LT(tele, stop);
    // The hold is measured between the two sends, so the stop may come late but not before 200 ms.
    EXPECT_GE(lines[stop].ms - lines[tele].ms, 200.0);
}

TEST_F(CtlTraceTest, TraceToAFileAndRefusedPath)
{
    const std::string path = m_work.File("trace.log");
    const CtlResult r = Ctl({"--trace", path, "limits"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const auto lines = TraceLines(ReadBytes(path));
    EXPECT_LT(Find(lines, "马达极限值应答  zoom上限=1000 zoom下限=0 focus上限=300 focus下限=-300"), lines.size())
        << Joined(lines);
    // A trace that goes to a file must not show up on stderr as well.
    EXPECT_TRUE(TraceLines(r.err).empty()) << r.err;

    // The parent folder does not exist, so the file cannot be created. That has its own exit code,
    // 4, apart from bad usage (2) and a port that cannot be opened (3).
    const CtlResult refused = Ctl({"--trace", m_work.File("no/such/folder/trace.log"), "limits"});
    EXPECT_EQ(refused.exitCode, 4) << Describe(refused);
    EXPECT_NE(refused.err.find("--trace"), std::string::npos) << refused.err;
}

}  // namespace
