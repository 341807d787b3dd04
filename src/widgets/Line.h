// One curve of the line chart: its pen and its (x, y) points, and the array of curves the
// chart draws in index order.
#pragma once

#include <QColor>
#include <cstddef>
#include <mutex>
#include <vector>

// Pen styles by their Windows numbers, as the pages name them.
enum ChartPenStyle { kPenSolid = 0, kPenDash = 1, kPenDot = 2, kPenDashDot = 3, kPenDashDotDot = 4, kPenNull = 5 };

class CLine {
public:
    CLine() = default;
    CLine(int penStyle, QColor color) : m_color(color), m_penStyle(penStyle) {}
    // A copy takes the pen and the points; each line keeps a lock of its own.
    CLine(const CLine& other);
    CLine& operator=(const CLine& other);

    void AddPoint(double x, double y);
    void ClearPoints();
    size_t PointCount() const;

    int m_visible = 1;
    QColor m_color = QColor(0, 0, 0);
    int m_penStyle = kPenSolid;
    int m_penWidth = 1;
    // Always the same length: point j is (m_xValues[j], m_yValues[j]).
    std::vector<double> m_xValues;
    std::vector<double> m_yValues;
    // Guards the two arrays; the painter takes it too, so points added from another thread
    // are never read half-written.
    mutable std::mutex m_lock;
};

// The chart's lines: indexing outside the array raises std::out_of_range instead of
// reaching past its end.
class CLineArray {
public:
    CLine& operator[](size_t index);
    const CLine& operator[](size_t index) const;
    size_t size() const { return m_lines.size(); }
    void push_back(const CLine& line) { m_lines.push_back(line); }

    std::vector<CLine>::iterator begin() { return m_lines.begin(); }
    std::vector<CLine>::iterator end() { return m_lines.end(); }
    std::vector<CLine>::const_iterator begin() const { return m_lines.begin(); }
    std::vector<CLine>::const_iterator end() const { return m_lines.end(); }

private:
    std::vector<CLine> m_lines;
};
