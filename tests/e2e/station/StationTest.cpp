// morvenctl station end to end: many camsims at once on one port folder, the JSON lines on
// stdout, the exit status and what the results store holds afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "e2e/cli/CtlRunner.h"
#include "store/SqliteStore.h"
#include "support/CamSimProcess.h"
#include "support/ChildProcess.h"
#include "support/PostgresServer.h"

namespace {

using nlohmann::json;

// A window of ±6 keeps a camera's calibration to a few seconds.
constexpr const char* kOffsetRecipe = R"({"name": "offsets", "steps": [
  {"step": "params", "expect": {"curve_valid": 1}},
  {"step": "calibrate-offset", "args": {"min": -6, "max": 6, "near": true, "far": true, "write": true},
   "expect": {"near": [-5, 5], "far": [-5, 5]}},
  {"step": "offset read"}]})";

// Gives each test its own work folder holding the recipe, the port folder and the data folder.
// morvenctl learns of the last two through its environment, so the simulators and the station meet
// on the same ports and the results store starts out absent.
class StationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default recipe. A test that needs another overwrites this file before it starts the
        // station, since StationArgs names the same file.
        WriteBytes(m_work.File("recipe.json"), kOffsetRecipe);
        m_runner = std::make_unique<CtlRunner>(
            m_work.Path(), std::map<std::string, std::string>{{"MORVEN_PORT_DIR", m_ports}, {"XDG_DATA_HOME", m_data}});
    }

    CamSimProcess& AddSim(std::vector<std::string> args)
    {
        // The vector holds pointers, so the returned reference stays good while more simulators
        // are added.
        m_sims.push_back(std::make_unique<CamSimProcess>(std::move(args), m_ports));
        return *m_sims.back();
    }

    std::string PortList() const
    {
        std::string list;
        // Two simulators on the default numbers give "COM200,COM201".
        for (const auto& sim : m_sims)
            list += (list.empty() ? "COM" : ",COM") + std::to_string(sim->ComNumber());
        return list;
    }

    std::vector<std::string> StationArgs() const
    {
        std::vector<std::string> args = {"station", "--recipe", "recipe.json", "--ports", PortList()};
        // The label is the simulator's position: the first on COM200 gives "--label=COM200=SN0".
        // The tests rely on SN<k> being m_sims[k].
        for (size_t k = 0; k < m_sims.size(); ++k)
            args.push_back("--label=COM" + std::to_string(m_sims[k]->ComNumber()) + "=SN" + std::to_string(k));
        return args;
    }

    static std::vector<json> Lines(const std::string& out)
    {
        std::vector<json> lines;
        std::istringstream in(out);
        // parse throws on text that is not JSON, so a stray message on stdout fails the test.
        for (std::string line; std::getline(in, line);)
            lines.push_back(json::parse(line));
        return lines;
    }

    // The step result of `step` on `label`'s camera among `lines`; null when there is none.
    static json Find(const std::vector<json>& lines, const std::string& label, const std::string& step)
    {
        for (const json& line : lines) {
            if (line["label"] == label && line["step"] == step)
                return line;
        }
        // nullptr becomes a JSON null, which callers test with is_null.
        return nullptr;
    }

    // The data folder here is the one SetUp passes as XDG_DATA_HOME.
    std::string StorePath() const { return m_data + "/Morven/results.sqlite"; }

    // Must stay the first member: the folders below are made inside it, and as members are
    // destroyed in reverse order the simulators are gone before their port folder.
    TempFolder m_work{"station-test"};
    std::string m_ports = m_work.Make("ports");
    std::string m_data = m_work.Make("data");
    std::unique_ptr<CtlRunner> m_runner;
    std::vector<std::unique_ptr<CamSimProcess>> m_sims;
};

std::string Describe(const CtlResult& r)
{
    return "exit " + std::to_string(r.exitCode) + "\n--- stdout\n" + r.out + "--- stderr\n" + r.err;
}

TEST_F(StationTest, EightCamerasEachFindWriteReadBackAndStoreTheirOwnOffsets)
{
    std::vector<std::pair<int, int>> offsets;
    for (int k = 0; k < 8; ++k) {
        // Near runs from -4 to 3 while far runs from 3 to -4, so no two cameras share a pair and a
        // result credited to the wrong one shows. All of them lie within the recipe's limits of -5
        // to 5.
        offsets.emplace_back(k - 4, 3 - k);
        AddSim({"--near-offset", std::to_string(k - 4), "--far-offset", std::to_string(3 - k)});
    }
    const CtlResult r = m_runner->Run(StationArgs(), 240000);
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const std::vector<json> lines = Lines(r.out);
    // One line for each of the recipe's three steps on each of the eight cameras.
    EXPECT_EQ(lines.size(), 8u * 3u);

    CSqliteStore store(StorePath());
    for (int k = 0; k < 8; ++k) {
        const std::string label = "SN" + std::to_string(k);
        const auto [nearOffset, farOffset] = offsets[k];
        const json calibrated = Find(lines, label, "calibrate-offset");
        ASSERT_FALSE(calibrated.is_null()) << label;
        EXPECT_EQ(calibrated["values"]["near"], nearOffset) << label;
        EXPECT_EQ(calibrated["values"]["far"], farOffset) << label;
        EXPECT_EQ(calibrated["values"]["written"], true) << label;
        const json readBack = Find(lines, label, "offset read");
        // The word read back from the camera must be the one the calibration reported, which shows
        // that the write arrived.
        EXPECT_EQ(readBack["values"]["word"], calibrated["values"]["word"]) << label;
        EXPECT_EQ(readBack["verdict"], "pass") << label;

        const std::vector<ResultRow> rows = store.Query({.label = label, .since = {}, .run = {}});
        // One row per step, in recipe order: the checks below take index 2 as the offset read.
        ASSERT_EQ(rows.size(), 3u) << label;
        EXPECT_EQ(rows[0].cameraVerdict, "pass");
        EXPECT_EQ(rows[0].port, "COM" + std::to_string(m_sims[k]->ComNumber()));
        EXPECT_EQ(rows[0].device, m_sims[k]->DevicePath());
        EXPECT_EQ(rows[2].stepRecord.step, "offset read");
        // The store keeps a step's values as JSON text, so they are parsed before comparing.
        EXPECT_EQ(json::parse(rows[2].stepRecord.values)["near"], nearOffset) << label;
        EXPECT_EQ(json::parse(rows[2].stepRecord.values)["far"], farOffset) << label;
    }
    EXPECT_NE(r.err.find("SN7"), std::string::npos) << "the summary names every camera\n" << r.err;
}

TEST_F(StationTest, SilentAndUnpluggedCamerasFailAloneWhileTheOthersPass)
{
    AddSim({"--near-offset", "2"});
    // Becomes SN1. The order of the AddSim calls fixes the labels checked below: SN0 and SN3 are
    // the healthy cameras, SN2 the one that gets unplugged.
    AddSim({"--silent"});
    CamSimProcess& unplugged = AddSim({"--far-offset", "-2"});
    AddSim({"--near-offset", "-3"});
    auto station = m_runner->Start(StationArgs());
    // Waits until SN2 has finished its first step, so that the camera disappears in the middle of
    // its run rather than before it. The text must match the compact JSON, with label directly
    // before step.
    ASSERT_TRUE(station->WaitForOutput(R"("label":"SN2","step":"params")", 60000));
    unplugged.Stop();
    const CtlResult r = station->Wait(240000);

    // The silent camera fails as well, yet the station's single exit status is that of the lost
    // port.
    EXPECT_EQ(r.exitCode, 3) << "a camera that went away is a port failure\n" << Describe(r);
    const std::vector<json> lines = Lines(r.out);
    EXPECT_EQ(Find(lines, "SN1", "params")["verdict"], "fail") << r.out;
    EXPECT_TRUE(Find(lines, "SN1", "calibrate-offset").is_null()) << "a failed step ends the camera's run";
    EXPECT_EQ(Find(lines, "SN2", "params")["verdict"], "pass") << r.out;
    // Indexing a null result gives null, so this holds both for a failing line and for no line at
    // all. Which of the two appears depends on how far the calibration had come.
    EXPECT_NE(Find(lines, "SN2", "calibrate-offset")["verdict"], "pass") << r.out;
    for (const char* label : {"SN0", "SN3"})
        EXPECT_EQ(Find(lines, label, "offset read")["verdict"], "pass") << label << "\n" << r.out;

    CSqliteStore store(StorePath());
    std::map<std::string, std::string> verdicts;
    // Each row carries its camera's overall verdict, so one entry per label is enough, whichever
    // row wrote it last.
    for (const ResultRow& row : store.Query({}))
        verdicts[row.label] = row.cameraVerdict;
    EXPECT_EQ(verdicts["SN0"], "pass");
    EXPECT_EQ(verdicts["SN1"], "fail");
    EXPECT_NE(verdicts["SN2"], "pass");
    EXPECT_EQ(verdicts["SN3"], "pass");
}

TEST_F(StationTest, MalformedRecipeIsRefusedBeforeAnythingIsSent)
{
    CamSimProcess& sim = AddSim({});
    // Replaces the recipe from SetUp. The first step is valid and only the second has a string
    // where true or false belongs, so a station that checked each step just before running it
    // would already have talked to the camera.
    WriteBytes(m_work.File("recipe.json"), R"({"steps": [{"step": "params"},
        {"step": "calibrate-offset", "args": {"min": -6, "max": 6, "near": true, "far": "yes", "write": true}}]})");
    const CtlResult r = m_runner->Run(StationArgs());
    EXPECT_EQ(r.exitCode, 2) << Describe(r);
    // Steps are counted from 1 in the message: the second entry of the list is step 2.
    EXPECT_NE(r.err.find("step 2 (calibrate-offset), field 'args.far'"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    // The simulator's own log is the evidence that no framed command reached it.
    EXPECT_EQ(sim.LogText().find("framed "), std::string::npos) << sim.LogText();
    // A refused recipe must not even create the store.
    EXPECT_FALSE(std::filesystem::exists(StorePath()));
}

TEST_F(StationTest, InterruptStopsEveryRunAtItsNextStepAndKeepsTheResults)
{
    AddSim({});
    AddSim({});
    auto station = m_runner->Start(StationArgs());
    ASSERT_TRUE(station->WaitForOutput(R"("label":"SN0","step":"params")", 60000));
    // Both cameras must be past their first step, so that the signal finds each run in or about to
    // enter its calibration.
    ASSERT_TRUE(station->WaitForOutput(R"("label":"SN1","step":"params")", 60000));
    station->Signal(SIGINT);
    const CtlResult r = station->Wait(120000);

    // An interrupted station ends with 1, apart from the 2 for a refused recipe and the 3 for a
    // lost port.
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_NE(r.err.find("stopped"), std::string::npos) << r.err;
    const std::vector<json> lines = Lines(r.out);
    // The calibration under way when the signal came ran to its end; nothing started after it.
    for (const char* label : {"SN0", "SN1"}) {
        EXPECT_EQ(Find(lines, label, "calibrate-offset")["verdict"], "pass") << label << "\n" << r.out;
        EXPECT_TRUE(Find(lines, label, "offset read").is_null()) << label;
    }
    CSqliteStore store(StorePath());
    const std::vector<ResultRow> rows = store.Query({});
    // As many rows as printed lines: the interrupt neither loses a finished step nor stores one
    // that was not reported.
    EXPECT_EQ(rows.size(), lines.size());
    for (const ResultRow& row : rows) {
        EXPECT_EQ(row.cameraVerdict, "stopped");
        // A stopped run is still closed properly in the store, unlike the killed one in the next
        // test.
        EXPECT_FALSE(row.runEnd.empty());
    }
}

TEST_F(StationTest, KilledStationLeavesAStoreWithEveryFinishedStep)
{
    AddSim({});
    AddSim({});
    auto station = m_runner->Start(StationArgs());
    ASSERT_TRUE(station->WaitForOutput(R"("label":"SN0","step":"params")", 60000));
    ASSERT_TRUE(station->WaitForOutput(R"("label":"SN1","step":"params")", 60000));
    // SIGKILL cannot be caught, so the station gets no chance to save anything. What the store
    // holds afterwards was written while it ran.
    station->Signal(SIGKILL);
    const CtlResult r = station->Wait(30000);
    // The runner gives -1 here because a killed process has no exit status of its own.
    ASSERT_EQ(r.exitCode, -1);

    CSqliteStore store(StorePath());
    const std::vector<ResultRow> rows = store.Query({});
    std::vector<std::string> stored;
    for (const ResultRow& row : rows)
        stored.push_back(row.label + " " + row.stepRecord.step);
    // Checked in one direction only: every printed step must be stored. A step may be stored
    // without its line, when the kill falls between the two.
    for (const json& line : Lines(r.out)) {
        const std::string printed = line["label"].get<std::string>() + " " + line["step"].get<std::string>();
        EXPECT_NE(std::find(stored.begin(), stored.end(), printed), stored.end()) << printed;
    }
    // At least the two params steps, whose lines were awaited before the kill.
    EXPECT_GE(rows.size(), 2u);
    EXPECT_TRUE(rows.front().runEnd.empty()) << "the run never ended";
}

TEST_F(StationTest, ResultsListsByLabelAndSinceAsCsv)
{
    AddSim({});
    AddSim({});
    // The recipe's name holds a comma and quotes, the characters that CSV has to quote. Both steps
    // are quick, as no calibration is among them.
    WriteBytes(m_work.File("recipe.json"),
               R"({"name": "quick, \"one\"", "steps": [{"step": "params"}, {"step": "limits"}]})");
    ASSERT_EQ(m_runner->Run(StationArgs()).exitCode, 0);

    const CtlResult csv = m_runner->Run({"results", "--label", "SN1", "--since", "2000-01-01", "--csv"});
    ASSERT_EQ(csv.exitCode, 0) << Describe(csv);
    std::vector<std::string> rows;
    std::istringstream in(csv.out);
    for (std::string line; std::getline(in, line);)
        rows.push_back(line);
    // The header and SN1's two steps. The two rows of SN0 are filtered out.
    ASSERT_EQ(rows.size(), 3u) << csv.out;
    // rfind with position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(rows[0].rfind("run,station,recipe,", 0), 0u) << rows[0];
    // The whole field is enclosed in quotes and each quote inside it is doubled.
    EXPECT_NE(rows[1].find(R"("quick, ""one""")"), std::string::npos) << rows[1];
    EXPECT_NE(rows[1].find(",SN1,pass,1,params,pass,"), std::string::npos) << rows[1];
    EXPECT_NE(rows[2].find(",limits,"), std::string::npos) << rows[2];

    // With no matching row the output is wholly empty, without even the header.
    EXPECT_EQ(m_runner->Run({"results", "--since", "2999-01-01", "--csv"}).out, "");
    // A word that is no date is refused with 2, the same status as a malformed recipe.
    const CtlResult bad = m_runner->Run({"results", "--since", "yesterday"});
    EXPECT_EQ(bad.exitCode, 2) << Describe(bad);
}

TEST_F(StationTest, ServerAwayMidRunGetsEveryResultOnceWhenItIsBack)
{
    if (!PostgresServer::Available())
        GTEST_SKIP() << "PostgreSQL's server is not installed (scripts/setup installs it)";
    PostgresServer server;
    AddSim({"--near-offset", "2"});
    AddSim({"--far-offset", "-3"});
    std::vector<std::string> args = StationArgs();
    // A label in another character set: the server takes UTF-8 only, and must still get all.
    args.insert(args.end(), {"--db", server.Url(), "--label=COM" + std::to_string(m_sims[1]->ComNumber()) + "=SN\xB1"});
    auto station = m_runner->Start(args);
    ASSERT_TRUE(station->WaitForOutput(R"("label":"SN0","step":"params")", 60000));
    // The byte B1 alone is not valid UTF-8. The output carries EF BF BD in its place, the encoding
    // of the replacement character U+FFFD.
    ASSERT_TRUE(station->WaitForOutput("\"label\":\"SN\xEF\xBF\xBD\",\"step\":\"params\"", 60000));
    // Both cameras have printed their first step and have two still to run, so the server misses
    // results from the middle of the run.
    server.Stop();
    const CtlResult r = station->Wait(120000);
    ASSERT_EQ(r.exitCode, 0) << "a server away is no camera's failure\n" << Describe(r);
    const std::vector<json> lines = Lines(r.out);
    // Two cameras with three steps each. The same six are expected in the local store, and later
    // from the server.
    ASSERT_EQ(lines.size(), 6u) << r.out;
    EXPECT_EQ(CSqliteStore(StorePath()).Query({}).size(), 6u) << "kept locally meanwhile";

    server.Start();
    // Listing the line's results first sends what the server missed; a second time adds nothing.
    for (int round = 0; round < 2; ++round) {
        const CtlResult listed = m_runner->Run({"--json", "results", "--db", server.Url()});
        ASSERT_EQ(listed.exitCode, 0) << Describe(listed);
        const json rows = json::parse(listed.out)["results"];
        ASSERT_EQ(rows.size(), 6u) << listed.out;
        std::set<std::string> seen;
        for (const json& row : rows) {
            // insert reports false for a label and step already seen, so a result sent twice is
            // caught even if the total is right.
            EXPECT_TRUE(seen.insert(row["label"].get<std::string>() + " " + row["step"].get<std::string>()).second)
                << "twice: " << row.dump();
            EXPECT_EQ(row["camera_verdict"], "pass") << row.dump();
        }
        // Find takes a vector, so the JSON array is copied into one. The 2 is the near offset
        // given to the first simulator, so the values came through as well as the verdicts.
        EXPECT_EQ(Find(std::vector<json>(rows.begin(), rows.end()), "SN0", "offset read")["values"]["near"], 2);
    }
}

// Debian's chromium on PATH, or empty.
std::string FindChromium()
{
    const char* path = std::getenv("PATH");
    // getenv returns null when PATH is unset, and a string must not be built from null.
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/chromium";
        // The first match in PATH order wins, as in a shell.
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Headless Chromium on `page` with `extra` flags, its stdout into `outPath`; the exit code.
std::optional<int> RunChromium(const std::string& chromium, const std::string& profile, std::vector<std::string> extra,
                               const std::string& page, const std::string& outPath)
{
    std::vector<std::string> args = {chromium,
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + profile};
    // Chromium will not start as root with its sandbox; nobody else needs this.
    if (::geteuid() == 0)
        args.push_back("--no-sandbox");
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("file://" + page);
    // Empties the stdio buffers before the child starts. Otherwise its freopen would write out an
    // inherited copy of text still pending here, and that text would appear twice.
    std::fflush(nullptr);
    ChildProcess child([&] {
        // The pointers refer into the strings of `args`, which is captured by reference and stays
        // alive while Wait runs below.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        // execv finds the end of the arguments by this null.
        argv.push_back(nullptr);
        // Redirects only the child's streams: stdout goes to the file, where --dump-dom leaves the
        // page, and stderr is dropped. 126 marks a failed redirect. The 127 below is reached only
        // if execv fails, since it does not return on success.
        if (!std::freopen(outPath.c_str(), "w", stdout) || !std::freopen("/dev/null", "w", stderr))
            return 126;
        ::execv(argv[0], argv.data());
        return 127;
    });
    return child.Wait(std::chrono::seconds(90));
}

TEST_F(StationTest, ReportShowsEachCameraWithItsCurvesAndFailingLimitsInRed)
{
    AddSim({"--near-offset", "3"});
    AddSim({"--near-offset", "0"});
    // With limits of -1 to 1 the first camera's near offset of 3 fails and the second's 0 passes.
    // continue_on_fail lets the first camera go on to its limits step, and the angle brackets in
    // the name test the escaping.
    WriteBytes(m_work.File("recipe.json"), R"({"name": "<offsets>", "continue_on_fail": true, "steps": [
      {"step": "calibrate-offset", "args": {"min": -6, "max": 6, "near": true, "far": true, "write": false},
       "expect": {"near": [-1, 1]}},
      {"step": "limits"}]})");
    std::vector<std::string> args = StationArgs();
    // A second label for the same port, after the SN1 that StationArgs already gave. The later one
    // is what the report must show.
    args.push_back("--label=COM" + std::to_string(m_sims[1]->ComNumber()) + "=<b>SN1</b>");
    // One failed limit is enough to make the station end with 1, although every step ran.
    ASSERT_EQ(m_runner->Run(args, 120000).exitCode, 1);

    const CtlResult report = m_runner->Run({"report"});
    ASSERT_EQ(report.exitCode, 0) << Describe(report);
    const std::string& html = report.out;
    EXPECT_NE(html.find("<h2>COM" + std::to_string(m_sims[0]->ComNumber()) + " SN0"), std::string::npos);
    EXPECT_NE(html.find("&lt;b&gt;SN1&lt;/b&gt;"), std::string::npos) << "text from the store is escaped";
    // The counterpart of the check above: the raw tag must appear nowhere, not merely be
    // accompanied by an escaped copy.
    EXPECT_EQ(html.find("<b>SN1"), std::string::npos);
    EXPECT_NE(html.find("&lt;offsets&gt;"), std::string::npos);
    size_t curves = 0;
    for (size_t at = html.find("<svg"); at != std::string::npos; at = html.find("<svg", at + 1))
        ++curves;
    // Two cameras with two measures each make four curves.
    EXPECT_EQ(curves, 4u) << "near and far measures of each camera";
    size_t failedLimits = 0;
    // The closing quote and bracket are part of the search text, so it finds the class on an
    // element and not a mention of its name in a style rule.
    for (size_t at = html.find("limit-failed\">"); at != std::string::npos; at = html.find("limit-failed\">", at + 1))
        ++failedLimits;
    EXPECT_EQ(failedLimits, 1u) << "the first camera's near offset, and nothing else";

    const std::string chromium = FindChromium();
    // The checks on the HTML text have run by now, so a machine without the browser skips only the
    // rendering part.
    if (chromium.empty())
        GTEST_SKIP() << "chromium is not installed (scripts/setup installs it)";
    const std::string page = m_work.File("report.html");
    WriteBytes(page, html);
    const std::string profile = m_work.Make("chromium");
    // What the browser made of the page: the tables, the curves and the red cell are in its DOM.
    const auto dumped = RunChromium(chromium, profile, {"--dump-dom"}, page, m_work.File("dom.html"));
    // An empty optional is not equal to 0, so a browser that yields no exit code fails here too.
    ASSERT_EQ(dumped, 0);
    const std::string dom = ReadBytes(m_work.File("dom.html"));
    // The message shows only the first 2000 characters, as a whole page would bury it.
    EXPECT_NE(dom.find("limit-failed"), std::string::npos) << dom.substr(0, 2000);
    EXPECT_NE(dom.find("<polyline"), std::string::npos);
    // The picture, for a person to look at.
    std::filesystem::remove(REPORT_SCREENSHOT);
    // REPORT_SCREENSHOT has to be a string literal, since it is joined to the flag at compile
    // time. The old picture was removed just before, so a leftover cannot pass for a new one.
    const auto shot = RunChromium(chromium, profile, {"--window-size=1000,1400", "--screenshot=" REPORT_SCREENSHOT},
                                  page, m_work.File("screenshot.out"));
    ASSERT_EQ(shot, 0);
    const std::string png = ReadBytes(REPORT_SCREENSHOT);
    // A lower bound on the size, so that an empty or cut-off file does not count as a picture.
    ASSERT_GT(png.size(), 10000u);
    // A PNG file starts with the byte 89 hex followed by these three letters, hence the offset of
    // 1.
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

}  // namespace
