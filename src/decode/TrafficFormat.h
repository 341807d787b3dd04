// The texts of a traffic row, shared by the monitor's columns, its saved logs and
// morvenctl's trace, so that all three read the same.
#pragma once

#include <string>

#include "decode/TrafficFrame.h"

std::string TrafficTime(const TrafficFrame& frame);    // ms since the port opened, "123.456"
std::string TrafficClock(const TrafficFrame& frame);   // local wall clock, "14:03:07.125"
std::string TrafficFields(const TrafficFrame& frame);  // fields, the text of raw bytes, the problem
std::string TrafficHex(const TrafficFrame& frame);     // "5A A5 00 02"; empty for a download block
// One line of the text log and the trace, without a line end.
std::string TrafficLine(const TrafficFrame& frame);
// The CSV header and one row, without a line end.
std::string TrafficCsvHeader();
std::string TrafficCsvRow(const TrafficFrame& frame);
