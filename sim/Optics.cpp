/*
 * Models the lens in focus steps: a stored curve plus an offset gives the sharp position, and the
 * focus measure is a bell curve around it. Limits, offsets and peak shape are fixed at
 * construction. Measure alone changes state, drawing from the seeded generator when noise is on,
 * so its results then depend on call order.
 */
#include "Optics.h"

#include <algorithm>
#include <cmath>

namespace camsim {

COptics::COptics(const SimOptions& options)
    : m_limits(options.limits),
      m_nearOffset(options.nearOffset),
      m_farOffset(options.farOffset),
      m_base(options.measureBase),
      m_peak(options.measurePeak),
      m_width(options.peakWidth),
      m_plateau(options.plateau),
      m_noise(options.noise),
      m_random(options.seed)
{
}

double COptics::ZoomFraction(int zoom) const
{
    // The limits must span more than zero steps, which LimitsFrom ensures for parsed ones.
    const double t = double(zoom - m_limits.zoomMin) / double(m_limits.zoomMax - m_limits.zoomMin);
    return std::clamp(t, 0.0, 1.0);
}

int COptics::CurveValue(int curve, int zoom) const
{
    const double range = m_limits.focusMax - m_limits.focusMin;
    const double middle = (m_limits.focusMax + m_limits.focusMin) / 2.0;
    const double t = ZoomFraction(zoom);
    // With the default limits this rises from -210 at the wide end to 90 at tele.
    const double wide = middle - 0.35 * range + 0.5 * range * t * t;
    // Zero up to a quarter of the range, then a smooth rise to 1. At tele, neighbouring curves lie
    // 9 steps apart by default.
    const double s = std::clamp((t - 0.25) / 0.75, 0.0, 1.0);
    const double spread = s * s * (3.0 - 2.0 * s) * 0.015 * range;
    const auto value = static_cast<int>(std::lround(wide + curve * spread));
    return std::clamp(value, m_limits.focusMin, m_limits.focusMax);
}

int COptics::TrueOffset(int zoom) const
{
    const int farZoom = m_limits.zoomMin + 20;
    const int nearZoom = m_limits.zoomMax - 100;
    if (nearZoom <= farZoom)  // a zoom range too short for both ends: split it in the middle
        return 2 * zoom >= m_limits.zoomMax + m_limits.zoomMin ? m_nearOffset : m_farOffset;
    if (zoom <= farZoom)
        return m_farOffset;
    if (zoom >= nearZoom)
        return m_nearOffset;
    // With zoom limits 0 to 1000, zoom 460 lies halfway between 20 and 900.
    const double t = double(zoom - farZoom) / double(nearZoom - farZoom);
    return static_cast<int>(std::lround(m_farOffset + t * (m_nearOffset - m_farOffset)));
}

int COptics::TrueFocus(int zoom) const { return CurveValue(kSceneCurve, zoom) + TrueOffset(zoom); }

int COptics::Measure(int zoom, int focus)
{
    // Positions within the plateau count as distance 0 and get the full peak.
    const int distance = std::max(0, std::abs(focus - TrueFocus(zoom)) - m_plateau);
    const double x = double(distance) / double(m_width);
    int value = m_base + static_cast<int>(std::lround(m_peak * std::exp(-0.5 * x * x)));
    if (m_noise > 0)
        value += std::uniform_int_distribution<int>(-m_noise, m_noise)(m_random);
    return value;
}

}  // namespace camsim
