/*
 * Runs recipe JSON through ParseRecipe and checks what comes out: the verdict a step gives on
 * reported values, the error text for a bad recipe, and the command words of a step. The limit and
 * malformed suites are tables of cases fed to one test body each, so a new rule usually needs just
 * a new row. Limit cases also pass through the parser, so the recipe around their expectation has
 * to be valid before any verdict is reached.
 */
#include <gtest/gtest.h>

#include "station/Recipe.h"
#include "support/CaseName.h"

namespace {

using nlohmann::json;

struct LimitCase {
    const char* name;
    const char* expect;  // the step's "expect" object
    const char* values;  // what the camera reported
    // Keys that must fail, compared as a whole vector, so a surplus key breaks the case as much as
    // a lacking one. Empty means the step passes.
    std::vector<std::string> failures;
};

class RecipeLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(RecipeLimits, DecideTheVerdict)
{
    const LimitCase& c = GetParam();
    // All five args are given because the parser refuses a calibrate-offset that leaves one out,
    // as the malformed cases below show for far. The expectation is pasted in as raw JSON, so it
    // must be a complete object, and its keys must be ones this command reports, or parsing throws
    // before the comparison.
    const Recipe recipe = ParseRecipe(std::string(R"({"steps": [{"step": "calibrate-offset",
        "args": {"min": -20, "max": 20, "near": true, "far": true, "write": true}, "expect": )") +
                                      c.expect + "}]}");
    // Range ends count as inside: with [-10, 10], -10 gives no failure while -11 gives {"near"}.
    // Types must agree too, so an expected 1 does not match a reported true, and true is not
    // inside [0, 1]. An expected key absent from the values fails, whereas a reported key without
    // an expectation is ignored.
    EXPECT_EQ(recipe.steps.at(0).Failures(json::parse(c.values)), c.failures);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, RecipeLimits,
    testing::Values(
        LimitCase{"inside_range", R"({"near": [-10, 10], "far": [-10, 10]})", R"({"near": 3, "far": -4})", {}},
        LimitCase{"ends_of_range_are_inside", R"({"near": [-10, 10]})", R"({"near": -10})", {}},
        LimitCase{"one_above_the_range", R"({"near": [-10, 10], "far": [-10, 10]})", R"({"near": 3, "far": 11})",
                  {"far"}},
        LimitCase{"one_below_the_range", R"({"near": [-10, 10]})", R"({"near": -11})", {"near"}},
        LimitCase{"exact_number", R"({"word": 770})", R"({"word": 770})", {}},
        LimitCase{"exact_number_differs", R"({"word": 770})", R"({"word": 771})", {"word"}},
        LimitCase{"exact_bool", R"({"written": true})", R"({"written": false})", {"written"}},
        LimitCase{"bool_is_no_number", R"({"written": 1})", R"({"written": true})", {"written"}},
        LimitCase{"range_of_a_bool_fails", R"({"near": [0, 1]})", R"({"near": true})", {"near"}},
        LimitCase{"key_missing_from_result", R"({"near": [-10, 10]})", R"({})", {"near"}},
        LimitCase{"no_expectation_passes", R"({})", R"({"near": 100})", {}}), CaseName());
// clang-format on

struct MalformedCase {
    const char* name;
    const char* recipe;
    std::vector<std::string> mentions;  // the error text names the step and the field
};

class MalformedRecipe : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedRecipe, IsRefusedNamingStepAndField)
{
    const MalformedCase& c = GetParam();
    try {
        // The result is dropped because only the throw matters. An exception of another type is
        // not caught below, and GoogleTest then reports the case as failed.
        ParseRecipe(c.recipe);
        FAIL() << "accepted";
    } catch (const RecipeError& e) {
        // Each word is searched for on its own, so their order in the message is free. Steps are
        // numbered from 1 in the text: the bad second entry of unknown_command has to appear as
        // "step 2". EXPECT rather than ASSERT lets one run list every lacking word.
        for (const std::string& word : c.mentions)
            EXPECT_NE(std::string(e.what()).find(word), std::string::npos) << e.what() << " lacks " << word;
    }
}

// Members of a step without the enclosing braces, so whoever uses it must supply them and can
// append further fields.
constexpr const char* kGoodOffset =
    R"("step": "calibrate-offset", "args": {"min": -20, "max": 20, "near": true, "far": true, "write": true})";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedRecipe,
    testing::Values(
        MalformedCase{"not_json", R"({"steps": [)", {"JSON"}},
        MalformedCase{"no_steps", R"({"name": "x"})", {"steps"}},
        MalformedCase{"unknown_top_field", R"({"steps": [{"step": "params"}], "stpes": 1})", {"stpes"}},
        MalformedCase{"unknown_command", R"({"steps": [{"step": "params"}, {"step": "reboot"}]})",
                      {"step 2", "reboot"}},
        MalformedCase{"unknown_option", R"({"steps": [{"step": "focus-value", "args": {"zoom": 1, "focus": 2, "iris": 3}}]})",
                      {"step 1", "focus-value", "args.iris"}},
        MalformedCase{"option_of_wrong_type", R"({"steps": [{"step": "calibrate-offset", "args": {"min": "-20", "max": 20, "near": true, "far": true, "write": true}}]})",
                      {"calibrate-offset", "args.min"}},
        MalformedCase{"option_out_of_range", R"({"steps": [{"step": "calibrate-offset", "args": {"min": -200, "max": 20, "near": true, "far": true, "write": true}}]})",
                      {"args.min", "-100"}},
        MalformedCase{"required_option_missing", R"({"steps": [{"step": "calibrate-curve", "args": {"min": 0, "max": 100}}]})",
                      {"calibrate-curve", "args.step"}},
        MalformedCase{"option_left_to_the_settings_file", R"({"steps": [{"step": "calibrate-offset", "args": {"min": -20, "max": 20, "near": true, "write": true}}]})",
                      {"args.far"}},
        MalformedCase{"write_without_near_offset", R"({"steps": [{"step": "calibrate-offset", "args": {"min": -20, "max": 20, "near": false, "far": true, "write": true}}]})",
                      {"args.near-offset"}},
        MalformedCase{"window_the_job_refuses", R"({"steps": [{"step": "calibrate-offset", "args": {"min": 20, "max": -20, "near": true, "far": true, "write": true}}]})",
                      {"calibrate-offset", "args"}},
        MalformedCase{"key_the_command_does_not_report", R"({"steps": [{"step": "params", "expect": {"curve_vaild": 1}}]})",
                      {"params", "expect.curve_vaild"}},
        MalformedCase{"range_upside_down", R"({"steps": [{"step": "offset read", "expect": {"near": [10, -10]}}]})",
                      {"offset read", "expect.near"}},
        MalformedCase{"range_of_three", R"({"steps": [{"step": "offset read", "expect": {"near": [1, 2, 3]}}]})",
                      {"expect.near"}},
        MalformedCase{"expectation_an_object", R"({"steps": [{"step": "offset read", "expect": {"near": {}}}]})",
                      {"expect.near"}},
        MalformedCase{"unknown_step_field", R"({"steps": [{"step": "params", "expcet": {}}]})",
                      {"step 1", "expcet"}},
        MalformedCase{"continue_not_a_bool", R"({"steps": [{"step": "params", "continue_on_fail": "yes"}]})",
                      {"continue_on_fail"}}), CaseName());
// clang-format on

TEST(RecipeWords, StepsBecomeMorvenctlCommandLines)
{
    // Covers each form an argument can take here: named options, no arguments, key=value pairs and
    // bare positions. The last step also carries an expectation, which must leave no trace in its
    // words.
    const Recipe recipe = ParseRecipe(std::string(R"({"steps": [{)") + kGoodOffset + R"(},
        {"step": "offset read"},
        {"step": "user write", "args": {"address": 3, "brightness": 40}},
        {"step": "calibrate-curve", "args": {"min": 0, "max": 100, "step": 50, "save": "curve"}},
        {"step": "focus-value", "args": {"zoom": 10, "focus": -5}, "expect": {"value": [100, 900]}}]})");
    using W = std::vector<std::string>;
    // Numbers become --name=value and a true flag becomes the bare --name. The order is checked as
    // well: a default nlohmann::json object iterates alphabetically, which would put --far first,
    // so the words cannot simply follow such an iteration.
    EXPECT_EQ(recipe.steps[0].Words(), (W{"calibrate-offset", "--min=-20", "--max=20", "--near", "--far", "--write"}));
    // The space in the step name separates two words, not one word containing a space.
    EXPECT_EQ(recipe.steps[1].Words(), (W{"offset", "read"}));
    EXPECT_EQ(recipe.steps[2].Words(), (W{"user", "write", "address=3", "brightness=40"}));
    EXPECT_EQ(recipe.steps[3].Words(), (W{"calibrate-curve", "--min=0", "--max=100", "--step=50", "--save=curve"}));
    // Positional values go zoom first, then focus, so swapping them would send -5 as the zoom.
    EXPECT_EQ(recipe.steps[4].Words(), (W{"focus-value", "10", "-5"}));
}

TEST(RecipeWords, ContinueOnFailIsTheRecipesUnlessTheStepSays)
{
    // The first step has no setting of its own and takes the recipe's true; the second one's
    // explicit false wins over it.
    const Recipe recipe = ParseRecipe(R"({"continue_on_fail": true, "steps": [{"step": "params"},
        {"step": "limits", "continue_on_fail": false}]})");
    EXPECT_TRUE(recipe.steps[0].continueOnFail);
    EXPECT_FALSE(recipe.steps[1].continueOnFail);
}

}  // namespace
