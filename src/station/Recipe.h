// A station recipe: named steps of morvenctl's commands, their options, and what their JSON
// keys must hold. Read whole and checked before any port is opened.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Expectation.h"

// A recipe that cannot run; the text names the step and the field.
struct RecipeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct RecipeStep {
    std::string step;     // the command's words, e.g. "offset read"
    nlohmann::json args;  // an object: the command's options without their dashes
    std::vector<std::pair<std::string, CExpectation>> expect;
    bool continueOnFail = false;  // the recipe's own choice unless the step says otherwise

    // The words after morvenctl's global options that run the step.
    std::vector<std::string> Words() const;
    // The expected keys that `values` does not meet (a key missing from values fails).
    std::vector<std::string> Failures(const nlohmann::json& values) const;
};

struct Recipe {
    std::string name;
    std::vector<RecipeStep> steps;
    std::string text;  // as read, for its hash in the store
};

Recipe ParseRecipe(const std::string& text);
// ParseRecipe of the file; RecipeError when it cannot be read.
Recipe LoadRecipe(const std::string& path);
