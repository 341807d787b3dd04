/*
 * Stretches a chart's value range when needed, then adds the point: with a minimum of 5000, a
 * value of 4000 makes it 3800.
 */
#include "pages/curves/CurvePlot.h"

#include "widgets/LineChartCtrl.h"

void AddPointWidening(CLineChartCtrl& chart, size_t line, double x, double value)
{
    if (chart.m_minValue > value) {
        chart.m_minValue = value * 0.95;
        chart.RecalcLayout();
    } else if (value > chart.m_maxValue) {
        chart.m_maxValue = value * 1.05;
        chart.RecalcLayout();
    }
    chart.m_lines[line].AddPoint(x, value);
}
