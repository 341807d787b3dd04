/*
 * Locks a line's own mutex while its points are copied, added, cleared or counted, so the two
 * coordinate arrays keep the same length, and checks an index before handing out a line.
 */
#include "widgets/Line.h"

#include <stdexcept>
#include <string>

CLine::CLine(const CLine& other) { *this = other; }

CLine& CLine::operator=(const CLine& other)
{
    // Without this return, assigning a line to itself would lock one mutex twice below.
    if (this == &other)
        return *this;
    // Takes both locks without deadlock, even if another thread assigns the same two lines the
    // other way round.
    std::scoped_lock lock(m_lock, other.m_lock);
    m_visible = other.m_visible;
    m_color = other.m_color;
    m_penStyle = other.m_penStyle;
    m_penWidth = other.m_penWidth;
    m_xValues = other.m_xValues;
    m_yValues = other.m_yValues;
    return *this;
}

void CLine::AddPoint(double x, double y)
{
    std::lock_guard lock(m_lock);
    m_xValues.push_back(x);
    m_yValues.push_back(y);
}

void CLine::ClearPoints()
{
    std::lock_guard lock(m_lock);
    m_xValues = {};
    m_yValues = {};
}

size_t CLine::PointCount() const
{
    std::lock_guard lock(m_lock);
    return m_xValues.size();
}

CLine& CLineArray::operator[](size_t index)
{
    // With three lines, 2 is the last index accepted and 3 throws.
    if (index >= m_lines.size())
        throw std::out_of_range("chart line " + std::to_string(index) + " does not exist");
    return m_lines[index];
}

const CLine& CLineArray::operator[](size_t index) const
{
    if (index >= m_lines.size())
        throw std::out_of_range("chart line " + std::to_string(index) + " does not exist");
    return m_lines[index];
}
