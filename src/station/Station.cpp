/*
 * Runs the recipe on each port in its own thread, one child process per step, and reports progress
 * through the observer. RunStep starts the child and derives a first verdict from its exit code;
 * RunPort then applies the recipe's expectations, decides whether to go on and sums up the
 * camera's outcome. The threads share the recipe and ports, which they only read, the atomic stop
 * flag, and the observer, whose calls one mutex serialises.
 */
#include "Station.h"

#include <optional>
#include <thread>

#include "platform/ChildCommand.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitPort = 3;

using nlohmann::json;

// What the command printed: its one JSON object, or nothing when it failed before printing.
json ValuesOf(const std::string& out)
{
    // Parsing without exceptions gives a discarded value for bad text, which is no object either.
    // The empty object then makes each expected key count as missing.
    const json parsed = json::parse(out, nullptr, false);
    return parsed.is_object() ? parsed : json::object();
}

}  // namespace

// These names are also the keys that VerdictCaption looks up, so the two must change together.
const char* VerdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Passed: return "pass";
    case Verdict::Failed: return "fail";
    case Verdict::PortFailed: return "port";
    case Verdict::Stopped: return "stopped";
    }
    return "fail";
}

const char* VerdictCaption(const std::string& name)
{
    if (name == "pass")
        return "合格";
    if (name == "fail")
        return "不合格";
    if (name == "port")
        return "串口故障";
    if (name == "stopped")
        return "已停止";
    return "";
}

CStation::CStation(Recipe recipe, std::vector<StationPort> ports, std::string morvenctl, IStationObserver& observer)
    : m_recipe(std::move(recipe)), m_ports(std::move(ports)), m_morvenctl(std::move(morvenctl)), m_observer(observer)
{
}

// The threads use this object, so it has to outlive them; joining each one before returning
// ensures that.
void CStation::Run()
{
    std::vector<std::thread> threads;
    for (size_t k = 0; k < m_ports.size(); ++k)
        threads.emplace_back([this, k] { RunPort(k); });
    for (std::thread& t : threads)
        t.join();
}

StepResult CStation::RunStep(size_t portIndex, size_t stepIndex) const
{
    std::vector<std::string> argv = {m_morvenctl, "--port", m_ports[portIndex].port, "--json"};
    const std::vector<std::string> words = m_recipe.steps[stepIndex].Words();
    argv.insert(argv.end(), words.begin(), words.end());
    StepResult result;
    result.portIndex = portIndex;
    result.stepIndex = stepIndex;
    result.step = m_recipe.steps[stepIndex].step;
    result.start = std::chrono::system_clock::now();
    platform::ChildOutcome child = platform::RunChildCommand(argv);
    result.end = std::chrono::system_clock::now();
    result.exitCode = child.exitCode;
    result.values = ValuesOf(child.out);
    // Drops the line endings at the end of the error text, both "\n" and "\r\n"; breaks inside it
    // stay.
    while (!child.err.empty() && (child.err.back() == '\n' || child.err.back() == '\r'))
        child.err.pop_back();
    result.message = std::move(child.err);
    // Exit code 0 leaves the default Passed, which RunPort may still lower to Failed.
    if (child.exitCode == kExitPort)
        result.verdict = Verdict::PortFailed;
    else if (child.exitCode != 0)
        result.verdict = Verdict::Failed;
    return result;
}

void CStation::RunPort(size_t portIndex)
{
    CameraOutcome outcome;
    outcome.portIndex = portIndex;
    outcome.start = std::chrono::system_clock::now();
    // The word a calibration wrote, which a later "offset read" must find.
    std::optional<json> writtenWord;
    for (size_t k = 0; k < m_recipe.steps.size(); ++k) {
        // Looked at between steps only, so a child already running is allowed to finish. An
        // earlier failure is kept: Stopped replaces nothing but Passed.
        if (m_stop) {
            if (outcome.verdict == Verdict::Passed)
                outcome.verdict = Verdict::Stopped;
            break;
        }
        const RecipeStep& step = m_recipe.steps[k];
        {
            // Held for the observer call alone and not while the child runs, otherwise the ports
            // would take turns. A slow observer still delays the others at their next call.
            const std::lock_guard lock(m_observerLock);
            m_observer.OnStepStarted(portIndex, k);
        }
        StepResult result = RunStep(portIndex, k);
        if (result.exitCode == 0) {
            result.failures = step.Failures(result.values);
            if (step.step == "calibrate-offset" && result.values.value("written", false))
                writtenWord = result.values["word"];
            // A missing word reads as null and so differs from the one written. The comparison
            // applies even when the recipe expects nothing of this step.
            if (step.step == "offset read" && writtenWord && result.values.value("word", json()) != *writtenWord)
                result.failures.push_back("word");
            if (!result.failures.empty() && result.verdict == Verdict::Passed)
                result.verdict = Verdict::Failed;
        }
        ++outcome.stepsRun;
        const Verdict verdict = result.verdict;
        {
            const std::lock_guard lock(m_observerLock);
            m_observer.OnStepResult(result);
        }
        // A pass leaves the outcome alone, so a camera that failed an earlier step and continued
        // still ends as failed.
        if (verdict == Verdict::Passed)
            continue;
        if (outcome.verdict != Verdict::PortFailed)
            outcome.verdict = verdict;
        // A port that is gone or refused carries on with nothing.
        if (verdict == Verdict::PortFailed || !step.continueOnFail || result.exitCode == kExitUsage)
            break;
    }
    outcome.end = std::chrono::system_clock::now();
    const std::lock_guard lock(m_observerLock);
    m_observer.OnCameraDone(outcome);
}
