/*
 * Checks a line chart widget through its layout rectangles, its value-to-pixel mapping and the
 * pixels of its rendered image, plus the off-screen paint buffer and the save-image menu. The
 * fixtures size the chart, set a value range and recompute the layout, after which tests add lines
 * and points and compare colours at positions worked out from the 400 by 300 layout. Range fields
 * are written directly, so the layout must be recomputed after each change before anything is
 * mapped or drawn. The image tests also replace the process-wide prompter, so dialogs are answered
 * without a user.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

#include "platform/Prompt.h"
#include "support/CaseName.h"
#include "support/TempFolder.h"
#include "widgets/LineChartCtrl.h"
#include "widgets/MyMemDC.h"

namespace {

// qRgb gives an opaque alpha, and QImage::pixel reports the same for an opaque image, so these
// constants compare directly with pixels read back.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlack = qRgb(0, 0, 0);

// 400 × 300 gives a plot from (55, 15) to (395, 265): 340 wide, 250 high.
class Chart : public testing::Test {
protected:
    void SetUp() override
    {
        // Resizing a hidden widget delivers no resize event until it is shown, so SetUp calls
        // RecalcLayout itself; otherwise the rectangles would not follow the 400 by 300 size.
        m_chart.resize(400, 300);
        // Pure green keeps frame, grid and labels apart from the red and white lines and the black
        // background, which the colour counts depend on.
        m_chart.m_axisColor = QColor(0, 255, 0);
        m_chart.RecalcLayout();
    }
    // m_valuePerPixel is derived from the limits and the plot height, so new limits take effect
    // after RecalcLayout: 0 to 1000 over 250 rows gives 4 per pixel.
    void SetRange(double min, double max)
    {
        m_chart.m_minValue = min;
        m_chart.m_maxValue = max;
        m_chart.RecalcLayout();
    }
    // Pixels of one colour in a rectangle of the rendered chart.
    static int CountIn(const QImage& image, const QRect& area, QRgb color)
    {
        int count = 0;
        // Clipping to the image keeps pixel() within valid coordinates. QRect's bottom() and
        // right() are inclusive, hence the <= loops: a rectangle at row 0 with height 15 covers
        // rows 0 to 14.
        const QRect inside = area.intersected(image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                count += image.pixel(x, y) == color;
        return count;
    }
    // Pixels drawn mostly in the axis green: label text is antialiased.
    static int CountGreenish(const QImage& image, const QRect& area)
    {
        int count = 0;
        const QRect inside = area.intersected(image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                // The thresholds admit blended edge pixels of the text that an exact comparison
                // with kGreen would miss, while white and red fail on the red channel and black on
                // the green one.
                count += qGreen(p) > 100 && qRed(p) < 60 && qBlue(p) < 60;
            }
        return count;
    }
    static QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y); }

    CLineChartCtrl m_chart;
};

TEST_F(Chart, DefaultMarginsGiveTheLabelColumnAndThePlot)
{
    EXPECT_EQ(m_chart.m_rcClient, (ChartRect{0, 0, 400, 300}));
    EXPECT_EQ(m_chart.m_rcLabels, (ChartRect{5, 15, 55, 285}));
    EXPECT_EQ(m_chart.m_rcPlot, (ChartRect{55, 15, 395, 265}));
    // The expected figure implies a default range 1e9 wide, spread over the 250 rows from 15 to
    // 265.
    EXPECT_DOUBLE_EQ(m_chart.m_valuePerPixel, 1e9 / 250);
}

// The expected labels start at the minimum cut to an integer and advance by a whole step, a fifth
// of the range cut likewise. For -215 to 192 that is 407 / 5 = 81.4, so 81, and the sixth label is
// 190, not 192. For 100 to 104.9 the step would be 0, so no labels are expected.
struct LabelCase {
    const char* name;
    double min;
    double max;
    std::vector<long long> values;
    // For 4750.5 to 4850.5 one pixel is 0.4, so label 4750 lies 0.5 / 0.4 = 1.25 rows under the
    // bottom edge: 266.25, cut to 266.
    int firstY;  // -1: no labels
};

class ChartLabels : public Chart, public testing::WithParamInterface<LabelCase> {};

TEST_P(ChartLabels, SixFromTheTruncatedMinimum)
{
    const LabelCase& c = GetParam();
    SetRange(c.min, c.max);
    const auto labels = m_chart.AxisLabels();
    std::vector<long long> values;
    for (const auto& label : labels)
        values.push_back(label.value);
    EXPECT_EQ(values, c.values);

    const QImage image = m_chart.Render();
    const ChartRect& plot = m_chart.m_rcPlot;
    if (c.firstY < 0) {
        // The frame alone: no grid row inside the plot, no label text.
        for (int y = plot.top + 1; y < plot.bottom; ++y)
            EXPECT_NE(At(image, plot.left + 10, y), kGreen) << "grid at " << y;
        // The rectangle covers columns 5 to 54 and stops one short of column 55, where the frame's
        // green left edge would be counted as text.
        EXPECT_EQ(CountGreenish(image, QRect(5, 0, 50, 300)), 0);
        return;
    }
    EXPECT_EQ(labels.front().y, c.firstY);
    for (const auto& label : labels) {
        EXPECT_EQ(label.y, m_chart.ValueToPixel(double(label.value)));
        // The grid line across the plot at the label, and the label's digits left of it.
        EXPECT_EQ(At(image, (plot.left + plot.right) / 2, label.y), kGreen) << label.value;
        EXPECT_GT(CountGreenish(image, QRect(5, label.y - 8, 45, 16)), 10) << label.value;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Ranges, ChartLabels,
    testing::Values(LabelCase{"CurvePageDefault", -215, 192, {-215, -134, -53, 28, 109, 190}, 265},
                    LabelCase{"OffsetPageDefaultLastOnTopEdge", 5000, 6000, {5000, 5200, 5400, 5600, 5800, 6000}, 265},
                    LabelCase{"NarrowerThanFiveFrameOnly", 100, 104.9, {}, -1},
                    LabelCase{"FractionalMinimumLabelsBelowTheEdge", 4750.5, 4850.5,
                              {4750, 4770, 4790, 4810, 4830, 4850}, 266}), CaseName());
// clang-format on

TEST_F(Chart, TopLabelOfFiveThousandToSixThousandLiesOnTheFrame)
{
    SetRange(5000, 6000);
    // 6000 lies 1000 / 4 = 250 rows above 265, which is row 15, so this label's grid line
    // coincides with the frame.
    EXPECT_EQ(m_chart.AxisLabels().back().y, m_chart.m_rcPlot.top);
}

struct XCase {
    const char* name;
    size_t n;
};

class ChartX : public Chart, public testing::WithParamInterface<XCase> {};

// Points are spaced by index over count, not over count minus one, so the last point stops short
// of the right edge. With four points, index 3 lands at 55 + 3/4 of 340 = 310, while the plot ends
// at 395.
TEST_P(ChartX, IndexOverCountOfThePlotWidth)
{
    const size_t n = GetParam().n;
    const int width = m_chart.m_rcPlot.right - m_chart.m_rcPlot.left;
    EXPECT_EQ(m_chart.XToPixel(0, n), m_chart.m_rcPlot.left);
    EXPECT_EQ(m_chart.XToPixel(double(n - 1), n), m_chart.m_rcPlot.left + int(double(n - 1) / double(n) * width));
    EXPECT_LT(m_chart.XToPixel(double(n - 1), n), m_chart.m_rcPlot.right + (n == 1 ? 1 : 0));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Counts, ChartX,
                         testing::Values(XCase{"OnePoint", 1}, XCase{"Four", 4}, XCase{"FortyOne", 41},
                                         XCase{"FullCurveArray", 1536}), CaseName());
// clang-format on

TEST_F(Chart, ValuesMapByTruncationTowardZero)
{
    SetRange(0, 1000);  // 4 per pixel
    EXPECT_EQ(m_chart.ValueToPixel(0), 265);
    EXPECT_EQ(m_chart.ValueToPixel(1000), 15);
    EXPECT_EQ(m_chart.ValueToPixel(3), 264);  // 264.25
    // A value above the maximum is mapped past the plot and not clamped to its edge: 265 - 2000 /
    // 4 = -235.
    EXPECT_EQ(m_chart.ValueToPixel(2000), -235);
}

// A range of zero width (limits never read) and far-off values still map to drawable pixels.
TEST_F(Chart, DegenerateRangesStayDrawable)
{
    // The last range is not zero but makes a pixel worth 4e-303, and 1e300 divided by that
    // overflows a double to infinity, which has no valid conversion to int. The mapping therefore
    // has to be bounded before it yields a pixel.
    for (auto [min, max] : {std::pair{0.0, 0.0}, std::pair{5.0, 5.0}, std::pair{0.0, 1e-300}}) {
        SetRange(min, max);
        for (double v : {min, min + 1, min - 1, 1e300, -1e300}) {
            const int y = m_chart.ValueToPixel(v);
            EXPECT_LE(std::abs(y - m_chart.m_rcPlot.bottom), CLineChartCtrl::kPixelLimit);
        }
        m_chart.AddLine(kPenSolid, QColor(255, 0, 0));
        m_chart.m_lines[0].AddPoint(0, min);
        m_chart.m_lines[0].AddPoint(1, min + 1);
        EXPECT_FALSE(m_chart.Render().isNull());
    }
}

class ChartLines : public Chart {
protected:
    void SetUp() override
    {
        Chart::SetUp();
        SetRange(0, 250);  // one value per pixel: value v lies on row 265 - v
        m_chart.m_showGrid = 0;
        m_chart.AddLine(kPenSolid, QColor(255, 0, 0));
        m_chart.AddLine(kPenSolid, QColor(255, 255, 255));
    }
    void Flat(size_t line, double value, int points = 10)
    {
        for (int i = 0; i < points; ++i)
            m_chart.m_lines[line].AddPoint(i, value);
    }
};

TEST_F(ChartLines, LinesDrawnInIndexOrder)
{
    Flat(0, 100);
    Flat(1, 100);
    const QImage image = m_chart.Render();
    // Same row: the later line covers the earlier one.
    EXPECT_EQ(At(image, 100, 165), kWhite);
    EXPECT_EQ(CountIn(image, image.rect(), kRed), 0);
}

TEST_F(ChartLines, PolylineSpansToTheLastPointOnly)
{
    Flat(0, 100, 4);  // x 0..3 of 4: left to left + 3/4 of 340
    const QImage image = m_chart.Render();
    EXPECT_EQ(At(image, 55, 165), kRed);
    // The end point's own pixel stays out, as a Windows polyline leaves it.
    EXPECT_EQ(At(image, 55 + 254, 165), kRed);
    EXPECT_EQ(At(image, 55 + 255, 165), kBlack);
}

TEST_F(ChartLines, HiddenLineIsSkipped)
{
    Flat(0, 100);
    Flat(1, 50);
    m_chart.m_lines[0].m_visible = 0;
    const QImage image = m_chart.Render();
    EXPECT_EQ(CountIn(image, image.rect(), kRed), 0);
    EXPECT_EQ(At(image, 100, 215), kWhite);
}

TEST_F(ChartLines, EmptyVisibleLineEndsThePass)
{
    Flat(1, 50);
    const QImage image = m_chart.Render();
    EXPECT_EQ(CountIn(image, image.rect(), kWhite), 0);
}

TEST_F(ChartLines, EmptyHiddenLineDoesNotEndThePass)
{
    Flat(1, 50);
    m_chart.m_lines[0].m_visible = 0;
    EXPECT_EQ(At(m_chart.Render(), 100, 215), kWhite);
}

TEST_F(ChartLines, OnePointDrawsNothing)
{
    Flat(0, 100, 1);
    EXPECT_EQ(CountIn(m_chart.Render(), QRect(0, 0, 400, 300), kRed), 0);
}

TEST_F(ChartLines, PointsOutsideTheRangeAreNotClipped)
{
    // Both outside values map to rows still within the 300-row image, 265 - 260 = 5 and 265 + 20 =
    // 285, so the strokes can be counted beyond the frame rows 15 and 265.
    m_chart.m_lines[0].AddPoint(0, 100);
    m_chart.m_lines[0].AddPoint(1, 260);  // row 5, above the frame
    m_chart.m_lines[1].AddPoint(0, 100);
    m_chart.m_lines[1].AddPoint(1, -20);  // row 285, below it
    const QImage image = m_chart.Render();
    EXPECT_GT(CountIn(image, QRect(0, 0, 400, 15), kRed), 0);
    EXPECT_GT(CountIn(image, QRect(0, 266, 400, 34), kWhite), 0);
}

TEST_F(ChartLines, DashedLineHasGaps)
{
    m_chart.m_lines[0].m_penStyle = kPenDash;
    Flat(0, 100, 2);  // from 55 to 225
    const QImage image = m_chart.Render();
    int red = 0;
    for (int x = 55; x < 225; ++x)
        red += At(image, x, 165) == kRed;
    // The segment covers the 170 pixels from 55 to 224. The bounds demand real gaps without fixing
    // the dash pattern, so a solid line fails the upper one and a sparse one the lower.
    EXPECT_GT(red, 100);
    EXPECT_LT(red, 160);
}

// More points than the screen-point buffer: drawn whole, and the buffer is not overrun
// (the sanitizer would say).
TEST_F(ChartLines, LineLongerThanTheBufferIsDrawnWhole)
{
    const int n = 5000;
    for (int i = 0; i < n; ++i)
        m_chart.m_lines[0].AddPoint(i, i < n - 10 ? 100 : 200);
    const QImage image = m_chart.Render();
    EXPECT_EQ(At(image, 56, 165), kRed);
    EXPECT_EQ(At(image, 200, 165), kRed);
    // The jump at the very end lies in the third buffer-load.
    EXPECT_EQ(At(image, m_chart.XToPixel(n - 1, n), 115), kRed);
}

TEST_F(ChartLines, FrameAtThePlotEdges)
{
    // Neither line has points and the grid is off, yet the frame is expected, so it depends on
    // neither. Its right and bottom edges lie on columns and rows 395 and 265 themselves.
    const QImage image = m_chart.Render();
    EXPECT_EQ(At(image, 55, 100), kGreen);
    EXPECT_EQ(At(image, 395, 100), kGreen);
    EXPECT_EQ(At(image, 200, 15), kGreen);
    EXPECT_EQ(At(image, 200, 265), kGreen);
    EXPECT_EQ(At(image, 200, 100), kBlack);
    EXPECT_EQ(At(image, 200, 280), kBlack);  // the empty band under the plot
}

TEST_F(Chart, ResizeRecomputesTheLayout)
{
    // The widget has to be visible for resize() to deliver its event at once; this test leaves the
    // recalculation to that event and does not call RecalcLayout.
    m_chart.show();
    m_chart.resize(600, 400);
    QApplication::sendPostedEvents();
    EXPECT_EQ(m_chart.m_rcPlot, (ChartRect{55, 15, 595, 365}));
    EXPECT_DOUBLE_EQ(m_chart.m_valuePerPixel, 1e9 / 350);
    m_chart.hide();
}

TEST_F(Chart, ScreenPaintShowsWhatTheRenderShows)
{
    m_chart.show();
    m_chart.AddLine(kPenSolid, QColor(255, 0, 0));
    SetRange(0, 250);
    m_chart.m_lines[0].AddPoint(0, 100);
    m_chart.m_lines[0].AddPoint(1, 100);
    // QImage equality also compares the pixel format, so the grabbed image is converted first;
    // otherwise equal pictures could compare as different.
    const QImage grabbed = m_chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(grabbed, m_chart.Render());
    m_chart.hide();
}

TEST(ChartLineArray, IndexOutsideRaises)
{
    CLineChartCtrl chart;
    chart.AddLine(kPenSolid, QColor(255, 0, 0));
    EXPECT_NO_THROW(chart.m_lines[0]);
    EXPECT_THROW(chart.m_lines[1], std::out_of_range);
}

TEST(ChartLineArray, CopyTakesPenAndPoints)
{
    CLine line(kPenDash, QColor(1, 2, 3));
    line.m_visible = 0;
    line.AddPoint(1, 2);
    const CLine copy(line);
    EXPECT_EQ(copy.m_visible, 0);
    EXPECT_EQ(copy.m_penStyle, kPenDash);
    EXPECT_EQ(copy.m_color, QColor(1, 2, 3));
    EXPECT_EQ(copy.m_xValues, std::vector<double>{1});
    EXPECT_EQ(copy.m_yValues, std::vector<double>{2});
    // Clearing the source after copying shows that the copy owns its points and does not share
    // them.
    line.ClearPoints();
    EXPECT_EQ(line.PointCount(), 0u);
    EXPECT_EQ(copy.PointCount(), 1u);
}

TEST(ChartClass, RegisteredForTheTemplatesOnce)
{
    const CLineChartCtrl chart;
    // A chart has already been constructed at this point, so a further registration is expected to
    // report false.
    EXPECT_FALSE(CLineChartCtrl::RegisterWindowClass());
}

TEST(MemDC, NothingReachesTheTargetBeforeTheCopy)
{
    QImage target(50, 40, QImage::Format_RGB32);
    target.fill(Qt::blue);
    QPainter painter(&target);
    {
        // The buffer is copied to the target when dc goes out of scope, so the painter must stay
        // active until the block ends. The rectangle covers pixels 10 to 29, which is why 29 turns
        // red and 30 stays blue although the fill was larger.
        CMyMemDC dc(&painter, QRect(10, 10, 20, 20));
        dc.fillRect(QRect(0, 0, 50, 40), Qt::red);  // beyond the rectangle too
        EXPECT_EQ(target.pixel(15, 15), qRgb(0, 0, 255));
    }
    painter.end();
    EXPECT_EQ(target.pixel(15, 15), kRed);
    EXPECT_EQ(target.pixel(29, 29), kRed);
    EXPECT_EQ(target.pixel(30, 30), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(5, 5), qRgb(0, 0, 255));
}

// Answers the file dialog with a path and records the messages.
class ImagePrompter : public platform::IPrompter {
public:
    ImagePrompter() { platform::InstallPrompter(this); }
    ~ImagePrompter() override { platform::InstallPrompter(nullptr); }
    void ShowMessage(const std::string& text, const std::string&) override { m_messages.push_back(text); }
    std::string ChooseFile(const std::string& filter) override
    {
        m_filter = filter;
        return m_answer;
    }
    std::string m_answer;
    std::string m_filter;
    std::vector<std::string> m_messages;
};

class ChartImage : public Chart {
protected:
    void SetUp() override
    {
        Chart::SetUp();
        m_chart.AddLine(kPenSolid, QColor(255, 0, 0));
        SetRange(0, 250);
        m_chart.m_lines[0].AddPoint(0, 10);
        m_chart.m_lines[0].AddPoint(1, 200);
        m_chart.show();
    }
    // Right-clicks the chart and picks the menu entry named `entry`.
    void PickFromContextMenu(const QString& entry)
    {
        // The timer is queued before the event is sent, because the menu runs while sendEvent is
        // still in progress. The callback then finds the open popup, closes it and triggers the
        // matching action, so the outcome can be checked as soon as this method returns.
        QTimer::singleShot(0, [entry] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                for (QAction* action : menu->actions())
                    if (action->text() == entry) {
                        menu->hide();
                        action->trigger();
                    }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 100), m_chart.mapToGlobal(QPoint(100, 100)));
        QApplication::sendEvent(&m_chart, &event);
    }

    // Declaration order matters: m_folder must exist before m_dir reads its path, and the
    // prompter, declared last, is uninstalled before the folder goes away.
    TempFolder m_folder{"morven-chart"};
    const std::string m_dir = m_folder.Path();
    ImagePrompter m_prompter;
};

TEST_F(ChartImage, SavedPngHoldsWhatThePaintShows)
{
    const std::string path = m_dir + "/chart.png";
    ASSERT_TRUE(m_chart.SaveImage(path));
    const QImage saved(QString::fromStdString(path));
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), m_chart.Render());
}

TEST_F(ChartImage, ContextMenuSavesWithPngAppended)
{
    m_prompter.m_answer = m_dir + "/curve";
    PickFromContextMenu(QString::fromUtf8(CLineChartCtrl::kSaveImageText));
    EXPECT_EQ(m_prompter.m_filter, CLineChartCtrl::kImageFilter);
    const QImage saved(QString::fromStdString(m_dir + "/curve.png"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), m_chart.size());
    EXPECT_TRUE(m_prompter.m_messages.empty());
}

TEST_F(ChartImage, UnwritablePathIsReported)
{
    // The folder "missing" is not created, so writing fails. The path already ends in .png, and
    // the message is expected to carry it unchanged.
    m_prompter.m_answer = m_dir + "/missing/curve.png";
    PickFromContextMenu(QString::fromUtf8(CLineChartCtrl::kSaveImageText));
    EXPECT_EQ(m_prompter.m_messages, std::vector<std::string>{"保存图像失败: " + m_prompter.m_answer});
}

TEST_F(ChartImage, CancelledDialogWritesNothing)
{
    m_prompter.m_answer.clear();
    PickFromContextMenu(QString::fromUtf8(CLineChartCtrl::kSaveImageText));
    EXPECT_TRUE(std::filesystem::is_empty(m_dir));
    EXPECT_TRUE(m_prompter.m_messages.empty());
}

}  // namespace
