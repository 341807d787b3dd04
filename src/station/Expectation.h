// What a recipe expects of one value a step reports: the value itself, or a closed range
// [low, high] for a number. Read from the recipe's JSON and checked against the step's.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class CExpectation {
public:
    // nullopt with `refusal` set when `wanted` is neither a scalar nor [low, high].
    static std::optional<CExpectation> From(const nlohmann::json& wanted, std::string& refusal);

    bool Met(const nlohmann::json& value) const;

private:
    nlohmann::json m_wanted;
    bool m_range = false;
    double m_low = 0;
    double m_high = 0;
};
