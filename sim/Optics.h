// The simulated lens and scene: the stored focus curves, where the scene is really sharp,
// and the focus measure the DSP reports for a lens position.
#pragma once

#include "Options.h"

#include <random>

namespace camsim {

class COptics {
public:
    explicit COptics(const SimOptions& options);

    // Focus position of stored curve k (one curve per object distance) at a zoom position.
    // The curves spread out towards tele and coincide in the lower quarter of the zoom range,
    // where the depth of field covers every distance. Never beyond the focus limits.
    int CurveValue(int curve, int zoom) const;
    // How far the stored curves are off: the far-end offset up to zoom minimum + 20, the near-end
    // offset from zoom maximum - 100, linear in between. Those are the two positions at which
    // the offset calibration measures.
    int TrueOffset(int zoom) const;
    // Where the scene (a target at the distance of curve kSceneCurve) is sharp.
    int TrueFocus(int zoom) const;
    // Sharpness at a lens position: base plus a narrow peak at the true focus, plus noise.
    int Measure(int zoom, int focus);

    static constexpr int kSceneCurve = 4;

private:
    double ZoomFraction(int zoom) const;

    MotorLimits m_limits;
    int m_nearOffset = 0;
    int m_farOffset = 0;
    int m_base = 0;
    int m_peak = 0;
    int m_width = 1;
    int m_plateau = 0;
    int m_noise = 0;
    std::mt19937 m_random;
};

}  // namespace camsim
