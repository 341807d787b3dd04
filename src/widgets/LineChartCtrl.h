// The line chart of the calibration pages: curves of (x, y) points as polylines over a framed
// plot, value labels on the left and a horizontal grid, drawn off screen in one copy a paint.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "widgets/Line.h"

// A rectangle as the layout rules use it: right and bottom are the edges' own coordinates.
struct ChartRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const ChartRect&, const ChartRect&) = default;
};

class CLineChartCtrl : public QWidget {
    Q_OBJECT

public:
    // The window class name the dialog templates give the chart's custom control.
    static constexpr const char* kClassName = "CLineChartCtrl";
    static constexpr size_t kPointBufferSize = 2048;
    // Pixels further out than this from the plot are drawn at this distance: a value range of
    // zero width or a far-off value then still maps to a drawable number.
    static constexpr int kPixelLimit = 1 << 20;
    static constexpr const char* kSaveImageText = "保存图像…";
    static constexpr const char* kImageFilter = "PNG图像 (*.png)|*.png|All Files (*.*)|*.*||";

    explicit CLineChartCtrl(QWidget* parent = nullptr);

    // Registers the chart for the templates' custom control class; false when it was
    // registered already (harmless: every chart constructed registers again).
    static bool RegisterWindowClass();

    // Appends a visible line with that pen, width 1 and no points.
    void AddLine(int penStyle, QColor color);
    // Recomputes the rectangles and the value per pixel; call after every range change.
    void RecalcLayout();

    // The vertical pixel of a value, truncated toward zero; not clipped to the plot.
    int ValueToPixel(double value) const;
    // The horizontal pixel of x on a line of n points (x / n of the plot width).
    int XToPixel(double x, size_t n) const;

    struct AxisLabel {
        long long value = 0;
        int y = 0;
        friend bool operator==(const AxisLabel&, const AxisLabel&) = default;
    };
    // The six value labels (and grid lines) of the current range, bottom up: from the
    // minimum truncated toward zero in steps of floor(range / 5); none for a step below 1.
    std::vector<AxisLabel> AxisLabels() const;

    // The chart as it paints now, at its current size.
    QImage Render();
    // "保存图像…": a PNG of the chart; false when the file could not be written.
    bool SaveImage(const std::string& path);

    ChartRect m_rcClient;
    ChartRect m_rcLabels;
    ChartRect m_rcPlot;
    // Scratch for the line being drawn: painting allocates nothing.
    std::array<QPoint, kPointBufferSize> m_points{};
    int m_leftMargin = 5;
    int m_rightMargin = 5;
    int m_topMargin = 15;
    int m_bottomMargin = 15;
    int m_showAxis = 1;
    int m_showGrid = 1;
    double m_minValue = 0.0;
    double m_maxValue = 1000000000.0;
    double m_valuePerPixel = 0.0;
    QColor m_axisColor = QColor(0, 0, 0);
    int m_axisPenStyle = kPenSolid;
    int m_axisPenWidth = 1;
    CLineArray m_lines;
    QColor m_background = QColor(0, 0, 0);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Compose(QPainter& target, const QRect& area);
    void DrawAxis(QPainter& dc);
    void DrawLines(QPainter& dc);
    void DrawLine(QPainter& dc, const CLine& line);
    void AskAndSaveImage();
};
