// `station`: one recipe on many ports at once, each step's result a JSON line and a record
// in the results store; `results`: what the store holds; `report`: one run as a web page.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <optional>
#include <set>
#include <thread>

#include "Commands.h"
#include "Interrupt.h"
#include "station/StationRecorder.h"
#include "station/StationReport.h"

namespace cli {
namespace {

// The result could not be written, as cli.md's exit 4: here the results store.
constexpr int kExitNotRecorded = 4;

// The loop ends only after the name behind the last comma, so an empty list or a trailing comma
// still passes an empty name to ParsePortName. "COM3,COM5" gives two entries in that order, and
// the order matters: portIndex in results and outcomes counts along this list.
std::vector<StationPort> ParsePorts(const std::string& list)
{
    std::vector<StationPort> ports;
    std::set<int> seen;
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        const std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const int number = ParsePortName(name);
        // Compared by number, not by text, so two spellings that ParsePortName reads as one port
        // also count as a repeat.
        if (!seen.insert(number).second)
            throw UsageError("--ports: COM" + std::to_string(number) + " is named twice");
        ports.push_back({"COM" + std::to_string(number), {}});
        if (comma == std::string::npos)
            return ports;
        start = comma + 1;
    }
}

// Splits at the first '=', so the label may hold more of them: "COM3=A=B" labels COM3 "A=B". A
// second assignment for the same port replaces the first. The ports must have been parsed already,
// since a label for any other port is refused.
void ApplyLabel(std::vector<StationPort>& ports, const std::string& assignment)
{
    const size_t eq = assignment.find('=');
    // The second test catches "COM3=", where nothing follows the sign; an empty label is refused
    // rather than stored.
    if (eq == std::string::npos || eq + 1 == assignment.size())
        throw UsageError("--label: expected COMn=LABEL, not '" + assignment + "'");
    const std::string name = "COM" + std::to_string(ParsePortName(assignment.substr(0, eq)));
    for (StationPort& port : ports) {
        if (port.port == name) {
            port.label = assignment.substr(eq + 1);
            return;
        }
    }
    throw UsageError("--label: " + name + " is not one of --ports");
}

// Follows the kernel's link to the running executable, so the path does not depend on how the
// command was typed or on PATH. CStation is given it.
std::string OwnPath()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        throw UsageError("station: cannot find morvenctl's own program");
    // readlink writes no terminating zero, so the length must come from its return value.
    return std::string(path, static_cast<size_t>(n));
}

// Prints and records each result; a store that fails is said once, and the run goes on.
class CStationOutput final : public IStationObserver {
public:
    explicit CStationOutput(std::vector<StationPort> ports) : m_ports(std::move(ports)) {}

    // Set after construction because the recorder is built from the station, and the station is
    // built with this observer. Until then Store does nothing. The recorder is not owned and must
    // outlive the last call made here.
    void SetRecorder(CStationRecorder* recorder) { m_recorder = recorder; }

    // portIndex picks the label and name from m_ports, which therefore has to keep the same order
    // as the station's own list.
    void OnStepResult(const StepResult& result) override
    {
        // Stored first: a line on stdout is a result the store holds.
        Store([&] { m_recorder->Record(result); });
        // A label or a message in another character set is no reason to lose the line.
        std::cout << StepResultJson(result, m_ports[result.portIndex])
                         .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                  << '\n'
                  << std::flush;
    }
    void OnCameraDone(const CameraOutcome& outcome) override
    {
        // Kept whatever the store does, so the summary and the exit code still cover this camera
        // after a store failure.
        m_outcomes.push_back(outcome);
        Store([&] { m_recorder->CameraDone(outcome); });
    }
    void End()
    {
        Store([&] { m_recorder->End(); });
    }

    bool StoreFailed() const { return m_storeFailed; }
    const std::vector<CameraOutcome>& Outcomes() const { return m_outcomes; }

private:
    // Runs one write to the store and turns a StoreError into the m_storeFailed flag, which
    // RunStation reads for its exit code. Any other exception passes through to the caller.
    template <class F>
    void Store(F write)
    {
        // The callers' lambdas use m_recorder unchecked; this test is what keeps them from running
        // without one. After the first failure the later writes are skipped too, so the message
        // cannot repeat.
        if (!m_recorder || m_storeFailed)
            return;
        try {
            write();
        } catch (const StoreError& e) {
            m_storeFailed = true;
            std::fprintf(stderr, "morvenctl: %s\n", e.what());
        }
    }

    std::vector<StationPort> m_ports;
    CStationRecorder* m_recorder = nullptr;
    std::vector<CameraOutcome> m_outcomes;
    bool m_storeFailed = false;
};

// Takes the outcomes by value because it sorts them: they arrive as cameras finish, and the table
// lists them in --ports order. It goes to stderr so that stdout carries only the JSON lines. Three
// steps run out of twelve show as "3/12".
void PrintSummary(const CStation& station, std::vector<CameraOutcome> outcomes)
{
    std::sort(outcomes.begin(), outcomes.end(),
              [](const CameraOutcome& a, const CameraOutcome& b) { return a.portIndex < b.portIndex; });
    std::fprintf(stderr, "%-8s %-20s %-8s %6s %9s\n", "port", "label", "verdict", "steps", "seconds");
    for (const CameraOutcome& o : outcomes) {
        const StationPort& port = station.Ports()[o.portIndex];
        std::fprintf(stderr, "%-8s %-20s %-8s %3zu/%-2zu %9.2f\n", port.port.c_str(), port.label.c_str(),
                     VerdictName(o.verdict), o.stepsRun, station.GetRecipe().steps.size(),
                     std::chrono::duration<double>(o.end - o.start).count());
    }
}

// A failed port outranks every other verdict and ends the search at once; otherwise one camera
// that did not pass is enough for kExitCamera. With outcomes Passed, PortFailed the result is
// kExitPort; with no outcomes it is kExitDone.
int ExitOf(const std::vector<CameraOutcome>& outcomes)
{
    int code = kExitDone;
    for (const CameraOutcome& o : outcomes) {
        if (o.verdict == Verdict::PortFailed)
            return kExitPort;
        if (o.verdict != Verdict::Passed)
            code = kExitCamera;
    }
    return code;
}

// YYYY-MM-DD, optionally followed by THH:MM, :SS and .mmm, or the stored form whole with its
// Z: a prefix of the stored times, so that text order is time order.
bool IsIsoTime(const std::string& text)
{
    // Each accepted length ends the form after a whole part: 10 after the day, 16 after the
    // minutes, 19 after the seconds, 23 after the milliseconds, 24 with the Z.
    constexpr std::string_view kForm = "dddd-dd-ddTdd:dd:dd.dddZ";
    const size_t n = text.size();
    if (n != 10 && n != 16 && n != 19 && n != 23 && n != kForm.size())
        return false;
    for (size_t k = 0; k < n; ++k) {
        // Only the shape is checked, digit by digit, not the calendar: "2024-13-40" passes. The
        // cast is needed because isdigit is undefined for negative char values.
        if (kForm[k] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[k])) : text[k] != kForm[k])
            return false;
    }
    return true;
}

// Quotes a field only when a comma, a quote or a line break would otherwise split it, and doubles
// the quotes inside: a"b becomes "a""b".
std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

// The one place that sets column names and their order, shared by the JSON, CSV and tab-separated
// forms. Every value is text here; RunResults turns some back by key, so renaming a key means
// changing it there too. The step index is shown counting from one: a stored 0 becomes "1".
std::vector<std::pair<std::string, std::string>> RowFields(const ResultRow& row)
{
    const StepRecord& s = row.stepRecord;
    return {{"run", std::to_string(row.run)},
            {"station", row.station},
            {"recipe", row.recipeName},
            {"recipe_hash", row.recipeHash},
            {"operator", row.operatorName},
            {"port", row.port},
            {"device", row.device},
            {"label", row.label},
            {"camera_verdict", row.cameraVerdict},
            {"index", std::to_string(s.stepIndex + 1)},
            {"step", s.step},
            {"verdict", s.verdict},
            {"values", s.values},
            {"failed", s.failures},
            {"message", s.message},
            {"started", s.start},
            {"ended", s.end}};
}

}  // namespace

int RunResults(CommandContext& ctx)
{
    const std::string url = ctx.args.TakeOption("db").value_or("");
    ResultQuery query;
    query.label = ctx.args.TakeOption("label");
    query.since = ctx.args.TakeOption("since");
    const bool csv = ctx.args.TakeFlag("csv");
    ctx.args.ExpectEnd();
    // Checked before the store is opened, because the time is compared as text and another form
    // would select the wrong rows without any error.
    if (query.since && !IsIsoTime(*query.since))
        throw UsageError("--since: expected a UTC time as YYYY-MM-DD[THH:MM[:SS]], not '" + *query.since + "'");
    if (csv && ctx.globals.json)
        throw UsageError("--csv and --json exclude each other");
    std::vector<ResultRow> rows;
    try {
        rows = OpenResultStore(url)->Query(query);
    } catch (const StoreError& e) {
        std::fprintf(stderr, "morvenctl: %s\n", e.what());
        return kExitPort;
    }
    if (ctx.globals.json) {
        nlohmann::ordered_json all = nlohmann::ordered_json::array();
        for (const ResultRow& row : rows) {
            nlohmann::ordered_json item;
            for (const auto& [key, value] : RowFields(row)) {
                // These two columns hold JSON text; parsing it nests the content in the item
                // instead of printing it as one quoted string. Exceptions are switched off for the
                // parse.
                if (key == "values" || key == "failed")
                    item[key] = nlohmann::ordered_json::parse(value, nullptr, false);
                else if (key == "run" || key == "index")
                    item[key] = std::stoll(value);
                else
                    item[key] = value;
            }
            all.push_back(std::move(item));
        }
        // One object is printed even when nothing matched, with an empty "results" array. The
        // replace handler keeps text that is not valid UTF-8 from making dump throw.
        std::cout << nlohmann::ordered_json{{"results", all}}.dump(-1, ' ', false,
                                                                   nlohmann::json::error_handler_t::replace)
                  << '\n';
    } else {
        const char* separator = csv ? "," : "\t";
        // The column names come from the first row, so a query without matches prints nothing at
        // all, not even a header.
        bool header = true;
        for (const ResultRow& row : rows) {
            const auto fields = RowFields(row);
            std::string line;
            if (header) {
                for (const auto& field : fields)
                    line += (line.empty() ? "" : separator) + field.first;
                std::cout << line << '\n';
                line.clear();
                header = false;
            }
            // An empty line marks the first field. That holds because "run" comes first and is a
            // number's text, never empty; an empty first column would lose its separator.
            for (const auto& field : fields)
                line += (line.empty() ? "" : separator) + (csv ? CsvField(field.second) : field.second);
            std::cout << line << '\n';
        }
    }
    // Flushed before the stream is tested, since a full disk or a closed pipe may show only when
    // the buffer is written out.
    std::cout << std::flush;
    return std::cout ? kExitDone : kExitNotRecorded;
}

// Narrows the store's rows in two steps, first to one station and then, without --run, to that
// station's latest run, and writes the page from what is left.
int RunReport(CommandContext& ctx)
{
    const std::string url = ctx.args.TakeOption("db").value_or("");
    const auto runText = ctx.args.TakeOption("run");
    auto station = ctx.args.TakeOption("station");
    ctx.args.ExpectEnd();
    const std::optional<int64_t> run =
        runText ? std::optional<int64_t>(ParseDecimal(*runText, "--run", 1, std::numeric_limits<int64_t>::max()))
                : std::nullopt;
    std::vector<ResultRow> rows;
    try {
        const std::unique_ptr<IResultStore> store = OpenResultStore(url);
        // A line's store holds every station's runs: this station's unless told otherwise.
        if (!station)
            station = store->StationId();
        rows = store->Query({.label = {}, .since = {}, .run = run});
    } catch (const StoreError& e) {
        std::fprintf(stderr, "morvenctl: %s\n", e.what());
        return kExitPort;
    }
    // The station has a value by now, from the option or from the store. This filter must come
    // before the choice of the latest run: if station A made run 7 and B run 8, A's report is run
    // 7.
    std::erase_if(rows, [&](const ResultRow& row) { return row.station != *station; });
    if (!run && !rows.empty()) {
        // Taking the last row as the latest run relies on Query returning the rows with the newest
        // run at the end.
        const int64_t latest = rows.back().run;
        std::erase_if(rows, [&](const ResultRow& row) { return row.run != latest; });
    }
    // Also reached when --run names a run that belongs to another station.
    if (rows.empty()) {
        std::fprintf(stderr, "morvenctl: report: the store holds no such run of station %s\n", station->c_str());
        return kExitCamera;
    }
    std::cout << StationReportHtml(rows) << std::flush;
    return std::cout ? kExitDone : kExitNotRecorded;
}

// Arguments, recipe and store are all settled before the station runs, so a mistake in any of them
// ends the command before a step touches a camera.
int RunStation(CommandContext& ctx)
{
    const auto recipePath = ctx.args.TakeOption("recipe");
    const auto portList = ctx.args.TakeOption("ports");
    if (!recipePath || !portList)
        throw UsageError("station needs --recipe FILE and --ports COMn,COMn,...");
    std::vector<StationPort> ports = ParsePorts(*portList);
    for (const std::string& label : ctx.args.TakeOptionValues("label"))
        ApplyLabel(ports, label);
    const std::string url = ctx.args.TakeOption("db").value_or("");
    ctx.args.ExpectEnd();
    if (ctx.globals.port.device || ctx.globals.port.portNumber)
        throw UsageError("station takes its ports from --ports, not --device or --port");
    Recipe recipe;
    try {
        recipe = LoadRecipe(*recipePath);
    } catch (const RecipeError& e) {
        throw UsageError(e.what());
    }
    std::unique_ptr<IResultStore> store;
    try {
        store = OpenResultStore(url);
    } catch (const StoreError& e) {
        throw UsageError(e.what());
    }
    // Copies the ports, which the next line moves into the station; swapping the two lines would
    // leave the output with an empty list.
    CStationOutput output(ports);
    CStation station(std::move(recipe), std::move(ports), OwnPath(), output);
    // Optional only so that it can be built inside the try block and still live until the end of
    // the run.
    std::optional<CStationRecorder> recorder;
    try {
        recorder.emplace(*store, station, CurrentOperator());
    } catch (const StoreError& e) {
        std::fprintf(stderr, "morvenctl: %s\n", e.what());
        return kExitNotRecorded;
    }
    output.SetRecorder(&*recorder);

    // Ctrl+C reaches this process alone (each step runs in a process group of its own): every
    // run ends its current step, keeps its result and starts no other.
    const CInterruptCatcher catcher;
    // Run blocks this thread, so a second one looks at the interrupt flag every 50 ms and passes
    // it on. Stop may be called many times before Run returns.
    std::atomic<bool> done = false;
    std::thread watch([&] {
        while (!done) {
            if (CInterruptCatcher::Interrupted())
                station.Stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    station.Run();
    done = true;
    // The watcher uses the station and the flag by reference, so it has to end before either goes
    // out of scope.
    watch.join();
    // Comes before StoreFailed is read below, so that a failure while closing the record also
    // reaches the exit code.
    output.End();
    if (CInterruptCatcher::Interrupted())
        ReportStopped("station");
    PrintSummary(station, output.Outcomes());
    // A result that was not stored outranks the cameras' verdicts.
    return output.StoreFailed() ? kExitNotRecorded : ExitOf(output.Outcomes());
}

}  // namespace cli
