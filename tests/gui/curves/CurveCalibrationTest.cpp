// The focus curve calibration page in the real console against camsim: the points the camera
// was asked for, the plot, and the records "保存" appends.
#include <QProgressBar>
#include <QString>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "CurvePageFixture.h"
#include "jobs/CurveCalibrationJob.h"
#include "pages/curves/CurveCalibration.h"
#include "platform/Tick.h"
#include "resources/Dialog132CurveCalibrationIds.h"
#include "support/CaseName.h"

namespace {

namespace ids = resources::curve_calibration;

// Drives the page through its own controls and compares what one run leaves behind: the points in
// camsim's log, the plotted line and the bytes of the saved file. Tests start the page, take a
// Mark(), calibrate, then read back what came after that mark, so earlier log lines don't count.
// Results are read straight after Calibrate() without waiting, which relies on Click() returning
// once the run has ended.
class CurveCalibrationPage : public CurvePageFixture {
protected:
    void StartPage(std::vector<std::string> simArgs = {})
    {
        // Goes behind the caller's arguments, so a test that needs slow points can't come through
        // here and must call Start() itself, as the unplug test does with 60000.
        simArgs.insert(simArgs.end(), {"--calib-ms", "0"});
        Start(kCurveTab, std::move(simArgs));
    }
    // The cast to a reference throws std::bad_cast when another page is open, so a wrong tab fails
    // the test instead of yielding a null page.
    CCurveCalibration& P() { return dynamic_cast<CCurveCalibration&>(Page()); }

    // (zoom, focus) of every point camsim calibrated after `mark`, in order.
    std::vector<std::pair<int, int>> Calibrated(size_t mark) const
    {
        std::vector<std::pair<int, int>> points;
        for (const std::string& line : LogLines(mark, "calibrated zoom ")) {
            int zoom = 0;
            int focus = 0;
            // Scanning starts at the phrase itself, which skips whatever the log puts before it. A
            // line without both numbers is dropped and so shows up as a missing point.
            if (std::sscanf(line.c_str() + line.find("calibrated zoom "), "calibrated zoom %d focus %d", &zoom,
                            &focus) == 2)
                points.emplace_back(zoom, focus);
        }
        return points;
    }

    // Overwrites all three boxes, an empty string included, so nothing typed by an earlier run
    // carries over into this one.
    void Calibrate(const std::string& zoomMin, const std::string& zoomMax, const std::string& step)
    {
        Type(ids::kZoomMinEdit, zoomMin);
        Type(ids::kZoomMaxEdit, zoomMax);
        Type(ids::kStepEdit, step);
        Click(ids::kCalibrateButton);
    }

    // The records of a result file, decoded from UTF-16LE behind the file's one byte-order mark.
    static std::vector<std::string> Records(const std::string& path)
    {
        // The checks here are EXPECT, since the fatal ASSERT forms can't be used in a function
        // that returns a value. An empty file fails the mark check and gives no records.
        const std::string bytes = ReadBytes(path);
        EXPECT_EQ(bytes.size() % 2, 0u);
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
        std::u16string units;
        // Joins byte pairs low byte first, behind the two mark bytes: 2F 00 becomes 0x002F, a
        // slash. An odd last byte is left out, having already failed the size check.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            units.push_back(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
        // An appended record must not bring a byte-order mark of its own; it would decode to
        // U+FEFF at the join between two records.
        EXPECT_EQ(units.find(u'\uFEFF'), std::u16string::npos) << "a mark inside the file";
        const std::string text = QString::fromStdU16String(units).toStdString();
        const std::string head = "//机芯曲线校准结果\n";
        std::vector<std::string> records;
        // A record runs from one heading to the next, and the search from at + 1 steps past the
        // current heading. The last record has no successor, so npos as the length takes the rest.
        // Text without a heading gives an empty list.
        for (size_t at = text.find(head); at != std::string::npos;) {
            const size_t next = text.find(head, at + 1);
            records.push_back(text.substr(at, next == std::string::npos ? next : next - at));
            at = next;
        }
        return records;
    }

    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        size_t start = 0;
        // A line counts once its newline is found, so "a\nb\n" gives two lines and leaves start at
        // 4, the text's size. A tail without a newline leaves start short of the size and fails
        // the check below.
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        EXPECT_EQ(start, text.size());
        return lines;
    }
};

// The texts are typed into the boxes and also expected unchanged in the file's header line, so
// write them the way the file prints numbers.
struct RunCase {
    const char* name;
    const char* zoomMin;
    const char* zoomMax;
    const char* step;
    // Expected zooms in the order the camera gets them, from the maximum down. A range that the
    // step doesn't divide loses its remainder at the low end: 0 to 100 by 30 gives 100, 70, 40, 10
    // and never reaches 0.
    std::vector<int> zooms;
};

class CurveCalibrationRuns : public CurveCalibrationPage, public testing::WithParamInterface<RunCase> {};

TEST_P(CurveCalibrationRuns, PointsPlotAndRecord)
{
    const RunCase& c = GetParam();
    StartPage();
    const size_t mark = Mark();
    Calibrate(c.zoomMin, c.zoomMax, c.step);

    const auto calibrated = Calibrated(mark);
    std::vector<int> zooms;
    for (auto [zoom, focus] : calibrated)
        zooms.push_back(zoom);
    // Fatal, because the loops below index calibrated by the expected count.
    ASSERT_EQ(zooms, c.zooms) << Messages();
    EXPECT_TRUE(P().IsEnabled(ids::kCalibrateButton));
    const int n = int(c.zooms.size());
    auto* bar = P().ControlAs<QProgressBar>(ids::kProgressBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), n);
    EXPECT_EQ(bar->value(), n);

    // Plotted lowest zoom first at x = 0, 1, ...
    const auto points = Points(P().Chart(), 0);
    ASSERT_EQ(points.size(), size_t(n));
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(points[size_t(i)].first, i);
        // The camera works downwards and the plot upwards, so the index is mirrored: with four
        // points, x = 0 is calibrated[3], zoom 10 in the StepThirty case.
        EXPECT_EQ(points[size_t(i)].second, calibrated[size_t(n - 1 - i)].second);
    }

    // The chosen name has no extension; the page is expected to add .txt, which is why the record
    // is read from result.txt.
    m_prompter.fileAnswer = m_temp.Path() + "/result";
    Click(ids::kSaveButton);
    const auto records = Records(m_temp.Path() + "/result.txt");
    ASSERT_EQ(records.size(), 1u);
    const auto lines = Lines(records[0]);
    ASSERT_GE(lines.size(), 3u);
    char header[160];
    std::snprintf(header, sizeof header,
                  "//机芯曲线校准参数配置：Min ZOOM = %s, Max ZOOM = %s, Step = %s, Curve Count = %d", c.zoomMin,
                  c.zoomMax, c.step, n);
    EXPECT_EQ(lines[0], "//机芯曲线校准结果");
    EXPECT_EQ(lines[1], header);
    // The time itself changes from run to run, so just the start of the line is compared; rfind
    // with position 0 matches nowhere else.
    EXPECT_EQ(lines[2].rfind("//机芯曲线校准时间：", 0), 0u) << lines[2];
    std::string row = "    ";
    for (int i = 0; i < n; ++i) {
        char cell[16];
        // A cell is six characters while the value fits in four: -215 becomes " -215,". The cases
        // here have at most four points, so a single row holds them all.
        std::snprintf(cell, sizeof cell, " %4d,", calibrated[size_t(n - 1 - i)].second);
        row += cell;
    }
    EXPECT_EQ(lines[3], row);
    Snapshot(std::string("run-") + c.name);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ranges, CurveCalibrationRuns,
                         testing::Values(RunCase{"StepThirty", "0", "100", "30", {100, 70, 40, 10}},
                                         RunCase{"StepFifty", "0", "100", "50", {100, 50, 0}},
                                         RunCase{"MaximumEqualsMinimum", "500", "500", "10", {500}}), CaseName());
// clang-format on

// An empty box reads as 0, as the page converts its boxes: zoom position 0, not a refusal.
TEST_F(CurveCalibrationPage, EmptyZoomMinimumIsPositionZero)
{
    StartPage();
    const size_t mark = Mark();
    // The step divides the range, so the lowest point falls on the minimum itself and shows what
    // the empty box was read as.
    Calibrate("", "100", "50");
    std::vector<int> zooms;
    for (auto [zoom, focus] : Calibrated(mark))
        zooms.push_back(zoom);
    EXPECT_EQ(zooms, (std::vector<int>{100, 50, 0})) << Messages();
    EXPECT_TRUE(m_prompter.messages.empty()) << Messages();
}

TEST_F(CurveCalibrationPage, ReadLimitsFillsTheRangeAndScalesTheChart)
{
    // The order is zoom maximum, zoom minimum, focus maximum, focus minimum: the first pair fills
    // the boxes, the second scales the chart.
    StartPage({"--limits", "900,-50,250,-260"});
    Click(ids::kReadLimitsButton);
    EXPECT_EQ(P().Text(ids::kZoomMinEdit), "-50");
    EXPECT_EQ(P().Text(ids::kZoomMaxEdit), "900");
    EXPECT_EQ(P().Text(ids::kStepEdit), "1");  // the current step fills an empty box
    EXPECT_EQ(P().Chart().m_minValue, -260);
    EXPECT_EQ(P().Chart().m_maxValue, 250);

    // Text that is no number is not an empty box: it isn't refilled with the current step but
    // converted, and the box then shows 0.
    Type(ids::kStepEdit, "abc");
    Click(ids::kReadLimitsButton);
    EXPECT_EQ(P().Text(ids::kStepEdit), "0");
}

TEST_F(CurveCalibrationPage, TwentyThreeResultsInRowsOfTenThenAColumn)
{
    StartPage();
    Calibrate("0", "22", "1");
    m_prompter.fileAnswer = m_temp.Path() + "/curve.dat";
    Click(ids::kSaveButton);
    // A name that already has an extension is used as it stands, with no .txt behind it.
    ASSERT_FALSE(std::filesystem::exists(m_temp.Path() + "/curve.dat.txt"));
    const auto records = Records(m_temp.Path() + "/curve.dat");
    ASSERT_EQ(records.size(), 1u);
    const auto lines = Lines(records[0]);
    // Three heading lines, rows of 10, 10 and 3 values, two blank lines, 23 values one to a line,
    // and two more blank lines: 33 lines, indexes 0 to 32.
    ASSERT_EQ(lines.size(), 3u + 3 + 2 + 23 + 2);
    // Four spaces of indent and ten six-character cells make 64; the third row, with three cells,
    // has 22.
    EXPECT_EQ(lines[3].size(), 4 + 10 * 6u);
    EXPECT_EQ(lines[4].size(), 4 + 10 * 6u);
    EXPECT_EQ(lines[5].size(), 4 + 3 * 6u);
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "");
    for (size_t k = 8; k < 8 + 23; ++k)
        EXPECT_EQ(lines[k].size(), 5u) << lines[k];
    EXPECT_EQ(lines[31], "");
    EXPECT_EQ(lines[32], "");
}

TEST_F(CurveCalibrationPage, SaveWithoutACompletedRunSaysSoAndWritesNothing)
{
    StartPage();
    // A usable path is ready although none should be needed: if the page went on to save, the file
    // would appear and the last check would fail.
    m_prompter.fileAnswer = m_temp.Path() + "/result";
    Click(ids::kSaveButton);
    // Messages() ends every message with a newline, so this equality also rules out a second
    // message.
    EXPECT_EQ(Messages(), std::string(CCurveCalibration::kNothingToSaveText) + "\n");
    EXPECT_TRUE(P().IsEnabled(ids::kSaveButton));
    EXPECT_FALSE(std::filesystem::exists(m_temp.Path() + "/result.txt"));
}

struct ExistingFileCase {
    const char* name;
    int answer;  // to the question, -1 "取消"
    int recordsAfter;
};

class CurveCalibrationExistingFile : public CurveCalibrationPage,
                                     public testing::WithParamInterface<ExistingFileCase> {};

// A file that holds a record already: the save asks, and appends, replaces or leaves it.
TEST_P(CurveCalibrationExistingFile, SaveAsksWhatToDoWithIt)
{
    StartPage();
    Calibrate("0", "20", "10");
    m_prompter.fileAnswer = m_temp.Path() + "/result";
    Click(ids::kSaveButton);
    // The first save creates the file and has nothing to ask, so the single question counted below
    // belongs to the second save.
    EXPECT_TRUE(m_prompter.questions.empty());
    const std::string before = ReadBytes(m_temp.Path() + "/result.txt");

    m_prompter.choiceAnswer = GetParam().answer;
    Click(ids::kSaveButton);
    ASSERT_EQ(m_prompter.questions.size(), 1u);
    EXPECT_NE(m_prompter.questions[0].find(m_temp.Path() + "/result.txt"), std::string::npos)
        << m_prompter.questions[0];
    const auto records = Records(m_temp.Path() + "/result.txt");
    EXPECT_EQ(records.size(), size_t(GetParam().recordsAfter));
    // Replace also ends with one record, so the count can't show that a cancelled save left the
    // file alone; the bytes can.
    if (GetParam().answer < 0) {
        EXPECT_EQ(ReadBytes(m_temp.Path() + "/result.txt"), before);
    }
    EXPECT_EQ(Messages(), "");
    EXPECT_TRUE(P().IsEnabled(ids::kSaveButton));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Answers, CurveCalibrationExistingFile,
                         testing::Values(ExistingFileCase{"Append", 0, 2}, ExistingFileCase{"Replace", 1, 1},
                                         ExistingFileCase{"Cancel", -1, 1}), CaseName());
// clang-format on

TEST_F(CurveCalibrationPage, CancelledSaveWritesNothing)
{
    StartPage();
    Calibrate("0", "20", "10");
    // An empty answer stands for a cancelled file dialog.
    m_prompter.fileAnswer.clear();
    Click(ids::kSaveButton);
    EXPECT_TRUE(P().IsEnabled(ids::kSaveButton));
    // Looks at the whole working directory, where a file written under a relative name would land,
    // and allows the settings file alone.
    for (const auto& entry : std::filesystem::directory_iterator(m_workDir))
        EXPECT_EQ(entry.path().filename().string(), "MorvenConsole.ini");
    EXPECT_TRUE(m_prompter.messages.empty());
}

TEST_F(CurveCalibrationPage, UnwritableFileIsReported)
{
    StartPage();
    Calibrate("0", "20", "10");
    m_prompter.fileAnswer = m_temp.Path() + "/no-such-folder/result.txt";
    Click(ids::kSaveButton);
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_NE(m_prompter.messages[0].find("无法打开文件"), std::string::npos) << m_prompter.messages[0];
    EXPECT_TRUE(P().IsEnabled(ids::kSaveButton));
}

struct RefusalCase {
    const char* name;
    const char* zoomMin;
    const char* zoomMax;
    const char* step;
    const char* message;
};

class CurveCalibrationRefusals : public CurveCalibrationPage, public testing::WithParamInterface<RefusalCase> {};

TEST_P(CurveCalibrationRefusals, NothingSentNothingChanged)
{
    const RefusalCase& c = GetParam();
    StartPage();
    Calibrate("0", "30", "10");  // a run whose record must survive the refusal
    const size_t mark = Mark();
    Calibrate(c.zoomMin, c.zoomMax, c.step);
    // Compares the whole list, so the earlier run must have been silent and the refusal must give
    // exactly one message.
    EXPECT_EQ(m_prompter.messages, std::vector<std::string>{c.message});
    EXPECT_TRUE(P().IsEnabled(ids::kCalibrateButton));
    EXPECT_TRUE(LogLines(mark, "framed").empty()) << LogSince(mark);
    EXPECT_EQ(Points(P().Chart(), 0).size(), 4u);
    ASSERT_TRUE(P().RecordToSave());
    // The values 30 and 10 come from the first run. A refused input that had overwritten the
    // record would show its own maximum, 100, 0 or 1536.
    const CCurveRecord kept = *P().RecordToSave();
    EXPECT_EQ(kept.zoomMax, 30);
    EXPECT_EQ(kept.step, 10);
    EXPECT_EQ(kept.Count(), 4);
}

// The step is judged before the count: 0 to 100 by -10 would also give a negative count, yet the
// step message is expected. The last case asks for 1537 points, both ends included.
INSTANTIATE_TEST_SUITE_P(
    Input, CurveCalibrationRefusals,
    testing::Values(RefusalCase{"ZeroStep", "0", "100", "0", CCurveCalibrationJob::kStepRefusedText},
                    RefusalCase{"TextStep", "0", "100", "abc", CCurveCalibrationJob::kStepRefusedText},
                    RefusalCase{"NegativeStep", "0", "100", "-10", CCurveCalibrationJob::kStepRefusedText},
                    RefusalCase{"NegativeCount", "100", "0", "10", CCurveCalibrationJob::kNegativeCountText},
                    RefusalCase{"MoreThanTheArray", "0", "1536", "1", CCurveCalibrationJob::kTooManyPointsText}),
    CaseName());

// Values below the chart's minimum widen it to 95 % of the value, above its maximum to 105 %.
TEST_F(CurveCalibrationPage, OutOfRangeValuesWidenTheChart)
{
    StartPage({"--limits", "1000,0,600,-600"});
    const size_t mark = Mark();
    Calibrate("0", "1000", "100");
    const auto calibrated = Calibrated(mark);
    ASSERT_EQ(calibrated.size(), 11u);
    // The chart's limits before the run; the loop repeats the page's widening from here.
    double min = -215;
    double max = 192;
    // Replays the points in plot order, lowest zoom first, because the result depends on order.
    // With a maximum of 192, the value 200 lifts it to 210 and a following 205 changes nothing;
    // the other way round, 205 gives 215.25.
    for (auto it = calibrated.rbegin(); it != calibrated.rend(); ++it) {
        const double v = it->second;
        if (min > v)
            min = v * 0.95;
        else if (v > max)
            max = v * 1.05;
    }
    // Makes sure that camsim's curve really left the starting range; otherwise the comparison
    // below could pass without any widening of the minimum.
    EXPECT_LT(min, -215);
    EXPECT_DOUBLE_EQ(P().Chart().m_minValue, min);
    EXPECT_DOUBLE_EQ(P().Chart().m_maxValue, max);
    Snapshot("widened");
}

// A run that fails before its first point keeps the results and the chart, but takes the typed
// range and step: a failed "读曲线极值" shows them again.
TEST_F(CurveCalibrationPage, FailedCurveReadKeepsResultsButTakesRangeAndStep)
{
    StartPage({"--wrong-length"});
    Calibrate("0", "30", "10");
    EXPECT_EQ(m_prompter.messages, std::vector<std::string>{"读取Focus曲线失败!"});
    EXPECT_TRUE(P().IsEnabled(ids::kCalibrateButton));
    EXPECT_FALSE(P().RecordToSave());
    EXPECT_TRUE(Points(P().Chart(), 0).empty());

    // These differ from the failed run's range, so 0 and 30 can come back only from what the page
    // kept. The step is emptied because a filled step box would not be refilled.
    Type(ids::kZoomMinEdit, "7");
    Type(ids::kZoomMaxEdit, "8");
    Type(ids::kStepEdit, "");
    Click(ids::kReadLimitsButton);
    EXPECT_EQ(m_prompter.messages.back(), "读取马达位置极限值失败!") << Messages();
    EXPECT_EQ(P().Text(ids::kZoomMinEdit), "0");
    EXPECT_EQ(P().Text(ids::kZoomMaxEdit), "30");
    EXPECT_EQ(P().Text(ids::kStepEdit), "10");
}

// The camera unplugged while it calibrates a point: the run ends at once, not after the
// point's 55 s, and shows nothing of a result.
TEST_F(CurveCalibrationPage, UnpluggedCameraEndsTheRunAtOnce)
{
    // Bypasses StartPage(), which would add a calibration time of 0.
    Start(kCurveTab, {"--calib-ms", "60000"});
    uint64_t unpluggedAt = 0;
    QTimer unplug;
    // Calibrate() doesn't return until the run ends, so the unplugging hangs on a timer that fires
    // during the run. It polls the log until camsim has begun a point, and the zero check lets it
    // kill camsim once.
    QObject::connect(&unplug, &QTimer::timeout, [&] {
        if (unpluggedAt == 0 && Sim().LogText().find("answer in 60000 ms") != std::string::npos) {
            Sim().Kill();
            unpluggedAt = platform::MonotonicMs();
        }
    });
    unplug.start(20);
    Calibrate("0", "100", "50");
    const uint64_t ended = platform::MonotonicMs();
    unplug.stop();

    // Without this, a run that ended before the camera was killed would be measured from 0 and
    // fail with a misleading time.
    ASSERT_NE(unpluggedAt, 0u) << Messages();
    EXPECT_LT(ended - unpluggedAt, 5000u);
    EXPECT_TRUE(P().IsEnabled(ids::kCalibrateButton));
    EXPECT_TRUE(Points(P().Chart(), 0).empty());
}

TEST_F(CurveCalibrationPage, ClosedPortStopsAtTheConsoleMessage)
{
    StartPage();
    Click(Console(), resources::console::kCloseButton);
    const size_t mark = Mark();
    Calibrate("0", "100", "50");
    Click(ids::kReadLimitsButton);
    // Two clicks, two messages: calibrating and reading the limits are each stopped with one
    // message, and neither reaches camsim.
    EXPECT_EQ(m_prompter.messages.size(), 2u) << Messages();
    EXPECT_TRUE(LogLines(mark, "framed").empty());
    EXPECT_TRUE(P().IsEnabled(ids::kCalibrateButton));
}

}  // namespace
