/*
 * Lookups that curve page tests use to check a click's effects: LogLines filters camsim's log
 * after a mark, Stored reads a settings key from disk, and Points copies a chart line.
 */
#include "CurvePageFixture.h"

#include <sstream>

#include "platform/PrivateProfile.h"
#include "settings/SettingsNames.h"

std::vector<std::string> CurvePageFixture::LogLines(size_t mark, const std::string& what) const
{
    std::istringstream lines(LogSince(mark));
    std::vector<std::string> found;
    for (std::string line; std::getline(lines, line);)
        if (line.find(what) != std::string::npos)
            found.push_back(line);
    return found;
}

std::string CurvePageFixture::Stored(std::string_view key) const
{
    return platform::GetProfileString(SettingsPath(), ini::kCurveSection, key, "<none>", ini::kValueBufferChars);
}

std::vector<std::pair<double, double>> CurvePageFixture::Points(const CLineChartCtrl& chart, size_t line)
{
    // The caller must pass an existing line; one without points gives an empty vector.
    const CLine& l = chart.m_lines[line];
    std::vector<std::pair<double, double>> points;
    for (size_t j = 0; j < l.m_xValues.size(); ++j)
        points.emplace_back(l.m_xValues[j], l.m_yValues[j]);
    return points;
}
