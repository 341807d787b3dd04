/*
 * Runs morvenctl against a private simulator and turns the simulator's log into a list of requests
 * that tests can compare. `StartSim` ties the simulator and the runner together, and the `Ctl`
 * helpers build on that pair, so they need a started simulator. `RequestsBeforeSentinel` sends one
 * more command through `Ctl`, waits for it in the log and returns what `RequestLines` found ahead
 * of it.
 */
#include "CtlFixture.h"

#include <sstream>

namespace {

// Every decoded request of camsim's protocol modules begins with one of these.
constexpr const char* kRequestPrefixes[] = {"framed ", "pelco-d ", "hitachi ", "visca ",
                                            "isp ",    "custom ",  "boot ",    "unknown "};

// The text after the "[seconds.millis] " stamp.
std::string Message(const std::string& line)
{
    // Frames are bracketed too, but the first "] " closes the stamp: "[1.234] framed [5A]" gives
    // "framed [5A]".
    const size_t close = line.find("] ");
    return line.size() > 1 && line[0] == '[' && close != std::string::npos ? line.substr(close + 2) : line;
}

}  // namespace

std::string Describe(const CtlResult& result)
{
    return "exit " + std::to_string(result.exitCode) + "\n--- stdout\n" + result.out + "--- stderr\n" + result.err;
}

void CtlTest::SetUp() { StartSim({}); }

void CtlTest::StartSim(const std::vector<std::string>& simArgs)
{
    // Without this the new simulator would be built while the old one still lives, since the
    // assignment destroys the old one last.
    m_sim.reset();
    m_sim = std::make_unique<CamSimProcess>(simArgs);
    m_runner = std::make_unique<CtlRunner>(m_work.Path(),
                                           std::map<std::string, std::string>{{"MORVEN_PORT_DIR", m_sim->PortDir()}});
}

CtlResult CtlTest::Ctl(const std::vector<std::string>& args) const
{
    std::vector<std::string> all = {"--device", m_sim->DevicePath()};
    all.insert(all.end(), args.begin(), args.end());
    return m_runner->Run(all);
}

CtlResult CtlTest::CtlJson(const std::vector<std::string>& args) const
{
    std::vector<std::string> all = {"--json"};
    all.insert(all.end(), args.begin(), args.end());
    return Ctl(all);
}

CtlResult CtlTest::CtlBare(const std::vector<std::string>& args) const { return m_runner->Run(args); }

Json CtlTest::ParseObject(const CtlResult& result)
{
    const Json json = Json::Parse(result.out);
    // Throws because a gtest ASSERT cannot be used in a function that returns a value; gtest
    // reports the exception as a failure.
    if (json.type != Json::Type::Object)
        throw std::runtime_error("stdout is not one JSON object: " + result.out);
    return json;
}

std::vector<std::string> CtlTest::RequestLines() const
{
    std::vector<std::string> lines;
    std::istringstream log(m_sim->LogText());
    for (std::string line; std::getline(log, line);) {
        const std::string message = Message(line);
        for (const char* prefix : kRequestPrefixes) {
            // `rfind` from position 0 matches only at the start of the message.
            if (message.rfind(prefix, 0) == 0) {
                lines.push_back(message);
                break;
            }
        }
    }
    return lines;
}

std::vector<std::string> CtlTest::RequestsBeforeSentinel() const
{
    const CtlResult sentinel = Ctl({"limits"});
    EXPECT_EQ(sentinel.exitCode, 0) << Describe(sentinel);
    EXPECT_TRUE(m_sim->WaitForLog("framed [5A A5 00 02 08 07 FF]", 10000)) << m_sim->LogText();
    // Trailing limits requests are all dropped, including one the tested command itself sent last.
    std::vector<std::string> lines = RequestLines();
    while (!lines.empty() && lines.back().find("[5A A5 00 02 08 07 FF]") != std::string::npos)
        lines.pop_back();
    return lines;
}
