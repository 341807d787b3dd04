// The monitor's rows over one recorded stream of every kind of frame: what its filters and
// search show, the saved log and the CSV, against the texts a known good build gave.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "app/TrafficModel.h"
#include "app/TrafficMonitorDlg.h"
#include "decode/TrafficDecoder.h"
#include "decode/TrafficRecorder.h"
#include "gui/GuiSupport.h"
#include "support/CaseName.h"
#include "support/Hex.h"
#include "support/TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr auto kSent = LineDirection::Sent;
constexpr auto kReceived = LineDirection::Received;

// The decoder alone, whose rows come out as frames.
class DecoderTap final : public ILineTap {
public:
    void OnLineOpened(const std::string& device, const platform::LineSettings& settings, LineStamp stamp) override
    {
        m_decoder.Opened(device, settings, stamp);
    }
    void OnLineBytes(const LineChunk& chunk) override { m_decoder.Feed(chunk); }
    void OnLineClosed(LineStamp stamp) override { m_decoder.Closed(stamp); }

    CTrafficDecoder m_decoder;
};

// A session on `line`, with stamps chosen here: every protocol, replies that depend on the
// request before them, short and faulty frames, raw bytes, a boot download, and a second
// opening whose times start again from zero. Returns the stamp of its end.
LineStamp RecordSession(ILineTap& line)
{
    int64_t us = 0;
    const auto stamp = [&us] { return LineStamp{5'000'000 + us, 1'700'000'000'000'000 + us}; };
    const auto write = [&](const Bytes& b) {
        us += 1'500;
        line.OnLineBytes({kSent, b.data(), b.size(), stamp(), true, b.size()});
    };
    const auto receive = [&](const Bytes& b) {
        us += 2'250;
        line.OnLineBytes({kReceived, b.data(), b.size(), stamp(), false, 0});
    };
    line.OnLineOpened("/dev/pts/9", {}, stamp());
    write(Hex("5A A5 00 02 08 0C FF"));
    receive(Hex("5A A5 00 0F 08 0C 25 80 01 02 01 00 FE 02 01 00 10 00 00 FF"));
    write(Hex("5A A5 00 04 08 00 03 E8 FF"));
    receive(Hex("5A A5 00 16 08 00 01 F4 00 64 00 01 E2 40 00 00 00 00 00 00 00 00 00 00 00 00 FF"));
    write(Hex("5A A5 00 02 08 02 FF"));
    receive(Hex("5A A5 00 16 08 00 03 E8 00 64 00 00 00 07 00 00 00 00 00 00 00 00 00 00 00 00 FF"));
    write(Hex("5A A5 00 04 08 09 01 F4 FF"));
    write(Hex("5A A5 00 06 08 01 FF FF 01 2C FF"));
    receive(Hex("5A A5 00 0F 08 0C 25 80"));  // cut short by the other direction's write
    write(Hex("5A A5 00 05 00 01 30 30 10 FF"));
    receive(Hex("7E"));
    write(Hex("5A A5 00 06 00 00 32 1F 05 01 FF"));
    write(Hex("FF 01 00 20 00 00 21"));
    write(Hex("FF 01 00 07 00 35 3D"));
    write(Hex("FF 01 00 07 00 41 48"));  // wrong sum at the start of a write
    write(Hex("81 01 04 07 02 FF"));
    receive(Hex("90 41 FF 90 51 FF 5A A5 00 03 08 01 00 FF"));
    receive(Hex("90 60 02 FF"));
    const std::string hitachi = ":W01A020";
    write(Bytes(hitachi.begin(), hitachi.end()));
    const std::string text = "hello, \"camera\"\r\n";
    receive(Bytes(text.begin(), text.end()));
    std::mt19937 random(7);
    Bytes noise(300);
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>(random());
    receive(noise);
    write(Hex("40"));
    receive(Hex("BF 6C 00 00"));
    write(Bytes(512, 0x11));
    const Bytes half(100, 0x22);
    line.OnLineBytes({kSent, half.data(), half.size(), stamp(), true, 200});
    us += 120'000;
    line.OnLineClosed(stamp());
    line.OnLineOpened("/dev/pts/9", {115200, ParityEven}, stamp());
    write(Hex("5A A5 00 02 08 0E FF"));
    receive(Hex("5A A5 00 12 08 0E 25 80 00 01 00 01 0E 01 00 00 00 00 00 03 00 05 FF"));
    write(Hex("5A A5 00 02 08 0C 00"));
    return stamp();
}

// The rows of the session as frames, shown at once.
void AppendFrames(CTrafficModel& model, CTrafficRecorder&)
{
    DecoderTap line;
    RecordSession(line);
    line.m_decoder.FlushAll();
    model.Append(line.m_decoder.Output());
}

// As the console keeps them: packed by the recorder, taken by the model.
void TakeFromRecorder(CTrafficModel& model, CTrafficRecorder& recorder)
{
    model.Attach(recorder);
    LineStamp end = RecordSession(recorder);
    end.monotonicUs += CTrafficDecoder::kQuietUs;
    recorder.FlushQuiet(end);
    // The model takes all the recorder holds at once.
    ASSERT_TRUE(gui_test::WaitUntil([&] { return model.rowCount() > 0; }));
}

struct ShownCase {
    int direction;  // the list's index: all, sent, received
    int protocol;   // 0: all, else the protocol's number + 1
    const char* search;
};

const ShownCase kShown[] = {
    {0, 0, ""},
    {1, 0, ""},
    {2, 0, ""},
    {0, static_cast<int>(TrafficProtocol::Framed) + 1, ""},
    {0, static_cast<int>(TrafficProtocol::Raw) + 1, ""},
    {0, static_cast<int>(TrafficProtocol::Download) + 1, ""},
    {2, static_cast<int>(TrafficProtocol::Port) + 1, ""},
    {0, 0, "0c ff"},
    {0, 0, "应答"},
    {0, 0, "CAMERA"},
    {1, 0, "错误"},
    {2, static_cast<int>(TrafficProtocol::Visca) + 1, "ff"},
};

struct Path {
    const char* name;
    void (*fill)(CTrafficModel&, CTrafficRecorder&);
};

class TrafficMonitorRows : public testing::TestWithParam<Path> {};

TEST_P(TrafficMonitorRows, FiltersSearchLogAndCsvGiveTheRecordedTexts)
{
    setenv("TZ", "UTC", 1);
    tzset();
    CTrafficModel model;
    CTrafficRecorder recorder;
    GetParam().fill(model, recorder);
    CTrafficMonitorDlg monitor(model, nullptr);
    const TempFolder folder("morven-traffic-rows");
    std::string shown;
    for (const ShownCase& c : kShown) {
        monitor.DirectionList().setCurrentIndex(c.direction);
        monitor.ProtocolList().setCurrentIndex(c.protocol);
        monitor.SearchBox().setText(QString::fromUtf8(c.search));
        shown += "## " + std::to_string(c.direction) + " " + std::to_string(c.protocol) + " " + c.search + "\n";
        ASSERT_TRUE(monitor.SaveShown(folder.Path() + "/rows.txt", false));
        ASSERT_TRUE(monitor.SaveShown(folder.Path() + "/rows.csv", true));
        const std::string log = ReadBytes(folder.Path() + "/rows.txt");
        EXPECT_EQ(log, monitor.ShownText());
        shown += log + ReadBytes(folder.Path() + "/rows.csv");
    }
    EXPECT_EQ(shown, ReadBytes(RECORDED_ROWS_PATH));
}

INSTANTIATE_TEST_SUITE_P(Paths, TrafficMonitorRows,
                         testing::Values(Path{"AppendedFrames", AppendFrames},
                                         Path{"TakenFromTheRecorder", TakeFromRecorder}),
                         CaseName());

}  // namespace
