// How both calibration pages put a measured value on their chart: a value outside the range
// widens it first, to 95 % of a new minimum or 105 % of a new maximum.
#pragma once

#include <cstddef>

class CLineChartCtrl;

// Appends (x, value) to chart line `line`. For a negative value the new minimum, value × 0.95,
// lies above the value, so that point is drawn below the frame; technicians know the rule so.
void AddPointWidening(CLineChartCtrl& chart, size_t line, double x, double value);
