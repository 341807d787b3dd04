#include "Expectation.h"

std::optional<CExpectation> CExpectation::From(const nlohmann::json& spec, std::string& refusal)
{
    CExpectation e;
    e.m_spec = spec;
    if (spec.is_array()) {
        if (spec.size() != 2 || !spec[0].is_number() || !spec[1].is_number()) {
            refusal = "a range is [low, high] of two numbers";
            return std::nullopt;
        }
        e.m_range = true;
        e.m_low = spec[0].get<double>();
        e.m_high = spec[1].get<double>();
        if (e.m_low > e.m_high) {
            refusal = "the range's low is above its high";
            return std::nullopt;
        }
        return e;
    }
    if (spec.is_number() || spec.is_boolean() || spec.is_string())
        return e;
    refusal = "expected a number, true/false, a text or [low, high]";
    return std::nullopt;
}

bool CExpectation::Met(const nlohmann::json& value) const
{
    if (!m_range)
        return value == m_spec;
    if (!value.is_number())
        return false;
    const double v = value.get<double>();
    return v >= m_low && v <= m_high;
}
