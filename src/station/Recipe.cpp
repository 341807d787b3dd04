/*
 * Parses a recipe's JSON into steps and turns each step back into command-line words. A static
 * table gives each command's options, their bounds and the JSON keys it reports, and both
 * directions work from it. ParseRecipe checks the top level, then hands each step to a
 * CStepReader, which throws RecipeError at the first problem, so a Recipe that is returned has
 * passed the checks here. Words and Failures are used later, when a step is run: the first builds
 * the command, the second judges its output. Words relies on the step name having been found in
 * the table during parsing.
 */
#include "Recipe.h"

#include <fstream>
#include <limits>
#include <sstream>
#include <string_view>

#include "jobs/CurveCalibrationJob.h"
#include "jobs/CurveOffsetJob.h"
#include "jobs/UserDataFields.h"
#include "settings/CurveOffsetSettings.h"

namespace {

using nlohmann::json;

// How an option is checked and how Words spells it: Int and Text become --name=value, Flag becomes
// --name or --no-name, and Positional is the bare number.
enum class ArgKind { Int, Flag, Text, Positional };

// One option of a command. The bounds lo and hi are inclusive and are read for Int and Positional
// alone; the zeros given for flags have no effect. The name is a view, so it must point at text
// that lives as long as the tables, such as a literal.
struct ArgForm {
    std::string_view name;
    ArgKind kind;
    int64_t lo = 0;
    int64_t hi = 0;
    bool required = false;
};

constexpr int64_t kI16Min = std::numeric_limits<int16_t>::min();
constexpr int64_t kI16Max = std::numeric_limits<int16_t>::max();
constexpr int64_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kI32Max = std::numeric_limits<int32_t>::max();

// The bounds morvenctl itself puts on each option, so that no child refuses a step later.
const std::vector<ArgForm> kNoArgs;
// Both ends and the write choice are required, so a recipe has to say false to leave one off. The
// near offset alone is optional here, and CheckTogether demands it in one combination.
const std::vector<ArgForm> kOffsetArgs = {
    // A station never falls back on the settings file: each camera runs what the recipe says.
    {"min", ArgKind::Int, kFocusMinLowest, kFocusMinHighest, true},
    {"max", ArgKind::Int, kFocusMaxLowest, kFocusMaxHighest, true},
    {"near", ArgKind::Flag, 0, 0, true},
    {"far", ArgKind::Flag, 0, 0, true},
    {"write", ArgKind::Flag, 0, 0, true},
    {"near-offset", ArgKind::Int, std::numeric_limits<int8_t>::min(), std::numeric_limits<int8_t>::max()},
};
const std::vector<ArgForm> kCurveArgs = {
    {"min", ArgKind::Int, kI16Min, kI16Max, true},
    {"max", ArgKind::Int, kI16Min, kI16Max, true},
    {"step", ArgKind::Int, kI32Min, kI32Max, true},
    {"save", ArgKind::Text},
};
// Positional values carry no name on the command line, so the order of these two entries is the
// order of the words: zoom, then focus.
const std::vector<ArgForm> kFocusValueArgs = {
    {"zoom", ArgKind::Positional, kI16Min, kI16Max, true},
    {"focus", ArgKind::Positional, kI16Min, kI16Max, true},
};

// Serves as the report keys of both user commands and as the option names of "user write", so a
// key added here becomes readable, writable and open to expectations at once.
const std::vector<std::string_view> kUserKeys = {"baud",      "parity",      "curve",   "frame_rate", "address",
                                                 "mode",      "curve_valid", "offset1", "offset2",    "manual_focus",
                                                 "manual_wb", "reserved",    "flags",   "daynight",   "brightness"};

// Derives one optional whole-number argument from each user key. Only baud has its own range, 0 to
// kMaxTypedBaudRate; the others accept any 32-bit signed value.
std::vector<ArgForm> UserWriteArgs()
{
    std::vector<ArgForm> args;
    for (const std::string_view key : kUserKeys)
        args.push_back({key, ArgKind::Int, key == "baud" ? 0 : kI32Min, key == "baud" ? kMaxTypedBaudRate : kI32Max});
    return args;
}

// One command as a recipe may use it. An expectation on a key that isn't listed in keys is refused
// while parsing, so the list must match what the command prints.
struct StepForm {
    std::string_view name;
    std::vector<ArgForm> args;
    std::vector<std::string_view> keys;  // the command's JSON keys
};

// Built on the first call and never changed afterwards, so pointers that FindStep and FindArg
// return into it stay valid, and ports' threads can read it at the same time.
const std::vector<StepForm>& Steps()
{
    // clang-format off
    static const std::vector<StepForm> steps = {
        {"params", kNoArgs,
         {"baud", "parity", "frame_rate_code", "curve_valid", "curve_offset", "ircut", "focus_manual",
          "curve_length"}},
        {"limits", kNoArgs, {"zoom_max", "zoom_min", "focus_max", "focus_min"}},
        {"user read", kNoArgs, kUserKeys},
        {"user write", UserWriteArgs(), kUserKeys},
        {"offset read", kNoArgs, {"word", "near", "far"}},
        {"calibrate-offset", kOffsetArgs,
         {"near", "far", "word", "written", "near_measures", "far_measures"}},
        {"calibrate-curve", kCurveArgs, {"zoom_min", "zoom_max", "step", "count", "results"}},
        {"focus-value", kFocusValueArgs, {"zoom", "focus", "value"}},
    };
    // clang-format on
    return steps;
}

// The match is exact, including the single space in names such as "offset read"; nullptr means
// there is no such command.
const StepForm* FindStep(std::string_view name)
{
    for (const StepForm& form : Steps()) {
        if (form.name == name)
            return &form;
    }
    return nullptr;
}

const ArgForm* FindArg(const StepForm& form, std::string_view name)
{
    for (const ArgForm& arg : form.args) {
        if (arg.name == name)
            return &arg;
    }
    return nullptr;
}

// The names in table order, joined by commas, for the message that refuses an unknown command.
std::string StepNames()
{
    std::string names;
    for (const StepForm& form : Steps())
        names += (names.empty() ? "" : ", ") + std::string(form.name);
    return names;
}

// Checks one step object and builds its RecipeStep. It keeps a reference to the node, so the
// parsed document must outlive the reader.
class CStepReader {
public:
    // Counts from one for the reader of the message: index 0 is reported as "step 1".
    CStepReader(size_t index, const json& node) : m_where("step " + std::to_string(index + 1)), m_node(node) {}

    // Since this never returns, the code after a failed check may rely on what was checked, such
    // as a non-null form or a present field.
    [[noreturn]] void Refuse(const std::string& field, const std::string& why) const
    {
        throw RecipeError("recipe: " + m_where + ", field '" + field + "': " + why);
    }

    // The command name is resolved first, because the options and expected keys that are allowed
    // depend on it. CheckTogether comes last, because it reads options that ReadArgs has already
    // proved present and of the right type.
    RecipeStep Read(bool continueOnFail)
    {
        if (!m_node.is_object())
            Refuse("step", "a step is an object");
        const auto name = m_node.find("step");
        if (name == m_node.end() || !name->is_string())
            Refuse("step", "each step names its command");
        const StepForm* form = FindStep(name->get<std::string>());
        if (!form)
            Refuse("step", "unknown command '" + name->get<std::string>() + "' (" + StepNames() + ")");
        // From here on messages also carry the command, for example "step 2 (offset read), field
        // 'args.min': …".
        m_where += " (" + std::string(form->name) + ")";
        // A misspelt field is refused rather than ignored; otherwise a typo in "expect" would
        // leave the step running with nothing checked.
        for (const auto& [key, value] : m_node.items()) {
            if (key != "step" && key != "args" && key != "expect" && key != "continue_on_fail")
                Refuse(key, "unknown field (step, args, expect, continue_on_fail)");
        }
        RecipeStep step;
        step.step = form->name;
        step.args = ReadArgs(*form);
        step.expect = ReadExpect(*form);
        step.continueOnFail = ReadFlag("continue_on_fail", continueOnFail);
        CheckTogether(step);
        return step;
    }

private:
    // A value on the step wins over the fallback, in either direction: false here overrides a
    // recipe-wide true.
    bool ReadFlag(const char* field, bool fallback) const
    {
        const auto it = m_node.find(field);
        if (it == m_node.end())
            return fallback;
        if (!it->is_boolean())
            Refuse(field, "expected true or false");
        return it->get<bool>();
    }

    // Returns the options just as the recipe gave them, with no defaults filled in. A missing
    // "args" counts as an empty object and still goes through the required check, so a command
    // with required options can't slip by without them.
    json ReadArgs(const StepForm& form) const
    {
        json args = json::object();
        if (const auto it = m_node.find("args"); it != m_node.end()) {
            if (!it->is_object())
                Refuse("args", "args is an object of the command's options");
            args = *it;
        }
        for (const auto& [key, value] : args.items()) {
            const ArgForm* arg = FindArg(form, key);
            const std::string field = "args." + key;
            if (!arg)
                Refuse(field, form.args.empty() ? "this command takes no options" : "no such option");
            switch (arg->kind) {
            case ArgKind::Flag:
                if (!value.is_boolean())
                    Refuse(field, "expected true or false");
                break;
            case ArgKind::Text:
                if (!value.is_string() || value.get<std::string>().empty())
                    Refuse(field, "expected a file name");
                break;
            case ArgKind::Int:
            case ArgKind::Positional:
                // A number written with a decimal point, such as 5.0, is stored as floating point
                // and is refused here, as are true and "5".
                if (!value.is_number_integer())
                    Refuse(field, "expected a whole number");
                if (value.get<int64_t>() < arg->lo || value.get<int64_t>() > arg->hi)
                    Refuse(field, "must be " + std::to_string(arg->lo) + "…" + std::to_string(arg->hi));
                break;
            }
        }
        // The loop above sees only options that are present, so absent ones need this second pass
        // over the command's form.
        for (const ArgForm& arg : form.args) {
            if (arg.required && !args.contains(arg.name))
                Refuse("args." + std::string(arg.name), "required");
        }
        return args;
    }

    // A missing "expect" gives an empty list, and a step without expectations is then judged by
    // its exit code, apart from the comparison of words that the station makes.
    std::vector<std::pair<std::string, CExpectation>> ReadExpect(const StepForm& form) const
    {
        std::vector<std::pair<std::string, CExpectation>> expect;
        const auto it = m_node.find("expect");
        if (it == m_node.end())
            return expect;
        if (!it->is_object())
            Refuse("expect", "expect is an object of the command's JSON keys");
        for (const auto& [key, value] : it->items()) {
            const std::string field = "expect." + key;
            bool known = false;
            for (const std::string_view k : form.keys)
                known = known || k == key;
            if (!known)
                Refuse(field, "the command reports no such key");
            // Filled by From when it refuses, and passed on as the reason beside the key's name.
            std::string why;
            auto e = CExpectation::From(value, why);
            if (!e)
                Refuse(field, why);
            expect.emplace_back(key, *e);
        }
        return expect;
    }

    // The checks the command makes of its options together, made here so no port sees them.
    void CheckTogether(const RecipeStep& step) const
    {
        const json& a = step.args;
        if (step.step == "calibrate-curve") {
            // Reading these three without a presence check relies on their being marked required
            // in kCurveArgs; on a const object the lookup of an absent key is undefined.
            if (const auto refusal =
                    CCurveCalibrationJob::Refusal(a["min"].get<int>(), a["max"].get<int>(), a["step"].get<int>()))
                Refuse("args", *refusal);
        }
        if (step.step == "calibrate-offset") {
            // Near false with write true and no near-offset is refused; with write false the same
            // recipe passes this check.
            if (!a["near"].get<bool>() && a["write"].get<bool>() && !a.contains("near-offset"))
                Refuse("args.near-offset", "with the near end off and write on, the near offset must be given");
            // CorrectWindow takes its bounds as text, so the numbers are printed again, and
            // Refusal judges the window it returns rather than the raw pair.
            const auto window = CCurveOffsetJob::CorrectWindow(std::to_string(a["min"].get<int>()),
                                                               std::to_string(a["max"].get<int>()));
            if (const auto refusal = CCurveOffsetJob::Refusal(window))
                Refuse("args", *refusal);
        }
    }

    std::string m_where;
    const json& m_node;
};

// Expects a value that ReadArgs accepted as a whole number.
std::string Number(const json& value) { return std::to_string(value.get<int64_t>()); }

}  // namespace

// Splits the step name at its space and appends the options. For example, "focus-value" with zoom
// 1200 and focus 300 gives "focus-value", "1200", "300", and "user write" with brightness 5 gives
// "user", "write", "brightness=5".
std::vector<std::string> RecipeStep::Words() const
{
    std::vector<std::string> words;
    std::istringstream name(step);
    for (std::string word; name >> word;)
        words.push_back(word);
    const StepForm* form = FindStep(step);
    // Walks the form and not the recipe's object, whose keys the library keeps sorted: there focus
    // would come before zoom and the two positional numbers would be swapped.
    for (const ArgForm& arg : form->args) {
        const auto it = args.find(arg.name);
        if (it == args.end())
            continue;
        const std::string option(arg.name);
        // This command takes key=value words without dashes, so it is handled before the spelling
        // by kind.
        if (step == "user write") {
            words.push_back(option + "=" + Number(*it));
            continue;
        }
        switch (arg.kind) {
        case ArgKind::Flag: words.push_back((it->get<bool>() ? "--" : "--no-") + option); break;
        case ArgKind::Text: words.push_back("--" + option + "=" + it->get<std::string>()); break;
        case ArgKind::Int: words.push_back("--" + option + "=" + Number(*it)); break;
        case ArgKind::Positional: words.push_back(Number(*it)); break;
        }
    }
    return words;
}

// Checks each expectation and doesn't stop at the first miss, so the result lists all unmet keys;
// an empty list means that everything was met.
std::vector<std::string> RecipeStep::Failures(const nlohmann::json& values) const
{
    std::vector<std::string> failures;
    for (const auto& [key, expectation] : expect) {
        const auto it = values.find(key);
        if (it == values.end() || !expectation.Met(*it))
            failures.push_back(key);
    }
    return failures;
}

Recipe ParseRecipe(const std::string& text)
{
    json root;
    try {
        // The library's exception is turned into a RecipeError, so callers have one type to catch
        // for a bad recipe.
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        throw RecipeError(std::string("recipe: not valid JSON: ") + e.what());
    }
    if (!root.is_object())
        throw RecipeError("recipe: the recipe is an object with \"name\" and \"steps\"");
    for (const auto& [key, value] : root.items()) {
        if (key != "name" && key != "steps" && key != "continue_on_fail")
            throw RecipeError("recipe: field '" + key + "': unknown field (name, steps, continue_on_fail)");
    }
    Recipe recipe;
    // Kept exactly as received, not printed again from the parsed form, so that spacing and key
    // order still count in the hash.
    recipe.text = text;
    if (const auto name = root.find("name"); name != root.end()) {
        if (!name->is_string())
            throw RecipeError("recipe: field 'name': expected a text");
        recipe.name = name->get<std::string>();
    }
    // Unless the recipe says otherwise, a failed step ends the port's run. The value is only the
    // fallback handed to each step.
    bool continueOnFail = false;
    if (const auto it = root.find("continue_on_fail"); it != root.end()) {
        if (!it->is_boolean())
            throw RecipeError("recipe: field 'continue_on_fail': expected true or false");
        continueOnFail = it->get<bool>();
    }
    const auto steps = root.find("steps");
    if (steps == root.end() || !steps->is_array() || steps->empty())
        throw RecipeError("recipe: field 'steps': a list of at least one step");
    for (size_t k = 0; k < steps->size(); ++k)
        recipe.steps.push_back(CStepReader(k, (*steps)[k]).Read(continueOnFail));
    return recipe;
}

// Binary mode passes the bytes on unchanged. An empty file yields an empty text, which ParseRecipe
// then refuses as invalid JSON.
Recipe LoadRecipe(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw RecipeError("recipe: cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return ParseRecipe(text.str());
}
