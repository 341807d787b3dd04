/*
 * Turns one expectation from a recipe into either an exact JSON value or a closed numeric range,
 * and later tests a step's reported value against it.
 */
#include "Expectation.h"

std::optional<CExpectation> CExpectation::From(const nlohmann::json& wanted, std::string& refusal)
{
    CExpectation e;
    e.m_wanted = wanted;
    if (wanted.is_array()) {
        if (wanted.size() != 2 || !wanted[0].is_number() || !wanted[1].is_number()) {
            refusal = "a range is [low, high] of two numbers";
            return std::nullopt;
        }
        e.m_range = true;
        // Equal ends pass the check below, so [5, 5] accepts exactly 5.
        e.m_low = wanted[0].get<double>();
        e.m_high = wanted[1].get<double>();
        if (e.m_low > e.m_high) {
            refusal = "the range's low is above its high";
            return std::nullopt;
        }
        return e;
    }
    if (wanted.is_number() || wanted.is_boolean() || wanted.is_string())
        return e;
    refusal = "expected a number, true/false, a text or [low, high]";
    return std::nullopt;
}

bool CExpectation::Met(const nlohmann::json& value) const
{
    // The library compares numbers by value, so a wanted 5 is met by a reported 5.0, but not by
    // the text "5".
    if (!m_range)
        return value == m_wanted;
    if (!value.is_number())
        return false;
    const double v = value.get<double>();
    return v >= m_low && v <= m_high;
}
