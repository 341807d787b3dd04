// What a recipe expects of one value a step reports: the value itself, or a closed range
// [low, high] for a number. Read from the recipe's JSON and checked against the step's.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class CExpectation {
public:
    // nullopt with `refusal` set when `spec` is neither a scalar nor [low, high].
    static std::optional<CExpectation> From(const nlohmann::json& spec, std::string& refusal);

    bool Met(const nlohmann::json& value) const;
    // The expectation as the recipe wrote it, for messages and the report.
    const nlohmann::json& Spec() const { return m_spec; }

private:
    nlohmann::json m_spec;
    bool m_range = false;
    double m_low = 0;
    double m_high = 0;
};
