// The report of one station run as an HTML page of its own (no scripts, no files beside it):
// a table per camera, each step's values against the recipe's expectations with the failing
// ones in red, and every series of measures drawn as an SVG curve.
#pragma once

#include <string>
#include <vector>

#include "store/ResultStore.h"

// `rows`: the run's step results as the store lists them.
std::string StationReportHtml(const std::vector<ResultRow>& rows);
