/*
 * Turns the control's size, margins and value range into rectangles and a scale, then draws
 * background, axis and curves through them. RecalcLayout fills m_rcPlot and m_valuePerPixel, which
 * ValueToPixel and XToPixel read; painting does not refresh them, so a changed range or margin
 * shows correctly only after another call. The screen paint and the saved image share Compose, so
 * both show the same picture. Each line's points are read under that line's lock.
 */
#include "widgets/LineChartCtrl.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

#include "platform/Prompt.h"
#include "toolkit/ActionGuard.h"
#include "toolkit/CustomControls.h"
#include "widgets/MyMemDC.h"

namespace {

constexpr int kLabelColumnWidth = 50;
constexpr int kBandBelowPlot = 20;
constexpr int kLabelHalfHeight = 8;
constexpr int kLabelGap = 5;
constexpr int kLabelCount = 6;

// Built from corner and size because QRect's two-point constructor counts the right and bottom
// pixels as inside, which would make the result one pixel too wide and too high.
QRect ToQRect(const ChartRect& r) { return QRect(QPoint(r.left, r.top), QSize(r.Width(), r.Height())); }

// Windows pens: a dash is 18 on and 6 off, a dot 3 and 3, at one pixel width.
QPen MakePen(int style, int width, const QColor& color)
{
    // Qt measures dash patterns in pen widths, so a pen of width 3 draws a dash of 54 pixels. The
    // flat cap keeps dashes from growing into the gaps.
    QPen pen(color);
    pen.setWidth(std::max(width, 1));
    pen.setCapStyle(Qt::FlatCap);
    switch (style) {
    case kPenDash: pen.setDashPattern({18, 6}); break;
    case kPenDot: pen.setDashPattern({3, 3}); break;
    case kPenDashDot: pen.setDashPattern({9, 6, 3, 6}); break;
    case kPenDashDotDot: pen.setDashPattern({9, 3, 3, 3, 3, 3}); break;
    case kPenNull: pen.setStyle(Qt::NoPen); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    return pen;
}

// Limits the value before the cast, since converting a double outside int's range is undefined.
// NaN passes through a clamp unchanged, so it is caught first; it arises as 0 / 0 when the value
// range has zero width and the value equals the minimum.
int TruncatedPixel(double pixel, int low, int high)
{
    if (std::isnan(pixel))
        return low;
    return static_cast<int>(std::clamp(pixel, double(low), double(high)));
}

}  // namespace

CLineChartCtrl::CLineChartCtrl(QWidget* parent) : QWidget(parent)
{
    RegisterWindowClass();
    // The paint covers the whole control: no erase before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CLineChartCtrl::RegisterWindowClass()
{
    if (toolkit::IsCustomControlRegistered(kClassName))
        return false;
    toolkit::RegisterCustomControl(kClassName, [](QWidget* parent) { return new CLineChartCtrl(parent); });
    return true;
}

void CLineChartCtrl::AddLine(int penStyle, QColor color) { m_lines.push_back(CLine(penStyle, color)); }

void CLineChartCtrl::RecalcLayout()
{
    // A control of 400 by 300 with the default margins gets the plot 55, 15, 395, 265. Its 250
    // pixels of height over the default range of 1000000000 make 4000000 per pixel.
    const QRect client = rect();
    m_rcClient = {client.left(), client.top(), client.left() + client.width(), client.top() + client.height()};
    m_rcLabels = {m_rcClient.left + m_leftMargin, m_rcClient.top + m_topMargin,
                  m_rcClient.left + m_leftMargin + kLabelColumnWidth, m_rcClient.bottom - m_bottomMargin};
    m_rcPlot = {m_rcClient.left + m_leftMargin + kLabelColumnWidth, m_rcClient.top + m_topMargin,
                m_rcClient.right - m_rightMargin, m_rcClient.bottom - m_bottomMargin - kBandBelowPlot};
    m_valuePerPixel = (m_maxValue - m_minValue) / double(m_rcPlot.bottom - m_rcPlot.top);
}

int CLineChartCtrl::ValueToPixel(double value) const
{
    // Pixels count downward, so the minimum lies on the plot's bottom edge. In the 400 by 300
    // example, 500000000 is 125 pixels up, at 140.
    const double pixel = m_rcPlot.bottom - (value - m_minValue) / m_valuePerPixel;
    return TruncatedPixel(pixel, m_rcPlot.bottom - kPixelLimit, m_rcPlot.bottom + kPixelLimit);
}

int CLineChartCtrl::XToPixel(double x, size_t n) const
{
    // Dividing by n rather than n - 1 leaves the last point short of the right edge when x counts
    // from 0: with n = 4 and a width of 340, x = 3 lands 255 pixels in.
    const double offset = x / double(n) * double(m_rcPlot.right - m_rcPlot.left);
    return m_rcPlot.left + TruncatedPixel(offset, -kPixelLimit, kPixelLimit);
}

void CLineChartCtrl::paintEvent(QPaintEvent*)
{
    QPainter screen(this);
    Compose(screen, rect());
}

QImage CLineChartCtrl::Render()
{
    // At least one pixel each way, because a painter cannot draw on an empty image. The image's
    // painter does not start with the widget's font, so that is set as well.
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font());
    Compose(painter, rect());
    return image;
}

bool CLineChartCtrl::SaveImage(const std::string& path) { return Render().save(QString::fromStdString(path), "PNG"); }

void CLineChartCtrl::Compose(QPainter& target, const QRect& area)
{
    // The drawing reaches the target when dc is destroyed at the end of this method, so the
    // target's painter must still be active then.
    CMyMemDC dc(&target, area);
    dc.fillRect(ToQRect(m_rcClient), m_background);
    dc.setBackground(m_background);
    DrawAxis(dc);
    DrawLines(dc);
}

void CLineChartCtrl::DrawAxis(QPainter& dc)
{
    // Turning the axis off also removes the labels and the grid, whatever m_showGrid says.
    if (!m_showAxis)
        return;
    const QPen axisPen = MakePen(m_axisPenStyle, m_axisPenWidth, m_axisColor);
    dc.setPen(axisPen);
    const ChartRect& p = m_rcPlot;
    const QPoint frame[] = {
        {p.left, p.top}, {p.right, p.top}, {p.right, p.bottom}, {p.left, p.bottom}, {p.left, p.top}};
    dc.drawPolyline(frame, 5);

    for (const AxisLabel& label : AxisLabels()) {
        // Centres a box of 16 pixels on the label's height and ends it 5 pixels before the plot.
        // Text that is too long runs out to the left instead of being cut.
        const QRect box(QPoint(m_rcLabels.left, label.y - kLabelHalfHeight),
                        QSize(m_rcLabels.right - kLabelGap - m_rcLabels.left, 2 * kLabelHalfHeight));
        // Set again for each label because the grid line of the previous pass left the axis pen,
        // which may be dashed, selected.
        dc.setPen(m_axisColor);
        dc.setBackgroundMode(Qt::OpaqueMode);
        dc.drawText(box, Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip, QString::number(label.value));
        dc.setBackgroundMode(Qt::TransparentMode);
        if (m_showGrid) {
            dc.setPen(axisPen);
            dc.drawLine(p.left, label.y, p.right, label.y);
        }
    }
}

std::vector<CLineChartCtrl::AxisLabel> CLineChartCtrl::AxisLabels() const
{
    std::vector<AxisLabel> labels;
    // A range of 0 to 1003 gives a step of 200 and labels 0 to 1000, so the top label can lie
    // below the plot's upper edge.
    const double step = std::floor((m_maxValue - m_minValue) / 5.0);
    // Written as a negation so that a NaN step also ends here, along with an inverted range.
    if (!(step >= 1.0))
        return labels;
    // Clamped so that an absurd range still labels without overflowing an int.
    const long long labelStep = static_cast<long long>(std::min(step, double(INT_MAX)));
    long long value = static_cast<long long>(std::clamp(std::trunc(m_minValue), double(INT_MIN), double(INT_MAX)));
    for (int i = 0; i < kLabelCount; ++i, value += labelStep)
        labels.push_back({value, ValueToPixel(double(value))});
    return labels;
}

void CLineChartCtrl::DrawLines(QPainter& dc)
{
    for (const CLine& line : m_lines) {
        if (!line.m_visible)
            continue;
        // Held until the whole line is drawn, so a thread adding points to it waits that long.
        std::lock_guard lock(line.m_lock);
        // A visible line without points ends the pass: later lines wait for the next paint.
        if (line.m_xValues.empty())
            break;
        DrawLine(dc, line);
    }
}

void CLineChartCtrl::DrawLine(QPainter& dc, const CLine& line)
{
    const size_t n = line.m_xValues.size();
    dc.setPen(MakePen(line.m_penStyle, line.m_penWidth, line.m_color));
    // A line longer than the buffer goes out in buffer-sized pieces that share their end
    // points, so it is drawn whole and the buffer is never overrun.
    for (size_t start = 0;;) {
        // With 5000 points the pieces start at 0, 2047 and 4094 and hold 2048, 2048 and 906
        // points. A further piece has at least two points, so the loop moves on each time.
        const size_t count = std::min(kPointBufferSize, n - start);
        for (size_t j = 0; j < count; ++j)
            m_points[j] = QPoint(XToPixel(line.m_xValues[start + j], n), ValueToPixel(line.m_yValues[start + j]));
        // One point makes no visible polyline.
        if (count >= 2)
            dc.drawPolyline(m_points.data(), static_cast<int>(count));
        if (start + count >= n)
            break;
        start += count - 1;
    }
}

void CLineChartCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
    update();
}

void CLineChartCtrl::timerEvent(QTimerEvent* event)
{
    // Adding a point to a line does not request a repaint; a timer running on this widget does so
    // here.
    update();
    QWidget::timerEvent(event);
}

void CLineChartCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* save = menu.addAction(QString::fromUtf8(kSaveImageText));
    connect(save, &QAction::triggered, this, [this] { toolkit::RunGuarded([this] { AskAndSaveImage(); }); });
    menu.exec(event->globalPos());
}

void CLineChartCtrl::AskAndSaveImage()
{
    std::string path = platform::ChooseSaveFile(kImageFilter);
    if (path.empty())
        return;
    // "curve" becomes "curve.png", while "curve.jpg" keeps its name and still receives PNG data.
    if (QFileInfo(QString::fromStdString(path)).suffix().isEmpty())
        path += ".png";
    if (!SaveImage(path))
        platform::ShowMessage("保存图像失败: " + path);
}
