// Just enough JSON reading to check morvenctl's --json output key by key: one value parsed
// whole, anything malformed or trailing refused.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct Json {
    enum class Type { Null, Bool, Number, String, Array, Object };

    Type type = Type::Null;
    bool boolean = false;
    int64_t number = 0;
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;

    bool Has(const std::string& key) const;
    // Throws std::out_of_range for a missing key or a value that is not an object.
    const Json& operator[](const std::string& key) const;
    std::vector<std::string> Keys() const;
    std::vector<int64_t> Numbers() const;

    // Parses `input` (surrounding whitespace allowed); throws std::runtime_error.
    static Json Parse(const std::string& input);
};
