// One recipe run on many ports at once. Each port's run is a thread of its own whose steps
// are morvenctl children, one a step: each conversation has its process's own message pump,
// prompter and one-conversation guard, so one camera never waits for another, and a camera
// that fails, goes silent or goes away ends only its own run.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Recipe.h"

struct StationPort {
    std::string port;   // "COMn", as the port list names it
    std::string label;  // the module's serial number, as scanned; may be empty
};

enum class Verdict { Passed, Failed, PortFailed, Stopped };
const char* VerdictName(Verdict verdict);
// The words a technician reads for a verdict's name ("合格" for "pass"); empty for no verdict.
const char* VerdictCaption(const std::string& name);

struct StepResult {
    size_t portIndex = 0;
    size_t stepIndex = 0;
    std::string step;
    nlohmann::json values = nlohmann::json::object();  // the command's own JSON keys
    std::vector<std::string> failures;                 // expected keys not met
    std::string message;                               // what the command said on stderr
    int exitCode = 0;
    Verdict verdict = Verdict::Passed;
    std::chrono::system_clock::time_point start;
    std::chrono::system_clock::time_point end;
};

struct CameraOutcome {
    size_t portIndex = 0;
    Verdict verdict = Verdict::Passed;
    size_t stepsRun = 0;
    std::chrono::system_clock::time_point start;
    std::chrono::system_clock::time_point end;
};

// Called from the ports' threads, one call at a time.
class IStationObserver {
public:
    virtual ~IStationObserver() = default;
    virtual void OnStepStarted(size_t /*portIndex*/, size_t /*stepIndex*/) {}
    virtual void OnStepResult(const StepResult& result) = 0;
    virtual void OnCameraDone(const CameraOutcome& outcome) = 0;
};

class CStation {
public:
    // `morvenctl` is the path of the program each step runs.
    CStation(Recipe recipe, std::vector<StationPort> ports, std::string morvenctl, IStationObserver& observer);

    // Runs every port to its end; returns once all have ended.
    void Run();
    // Any thread: every run stops before its next step.
    void Stop() { m_stop = true; }

    const Recipe& GetRecipe() const { return m_recipe; }
    const std::vector<StationPort>& Ports() const { return m_ports; }

private:
    void RunPort(size_t portIndex);
    StepResult RunStep(size_t portIndex, size_t stepIndex) const;

    Recipe m_recipe;
    std::vector<StationPort> m_ports;
    std::string m_morvenctl;
    IStationObserver& m_observer;
    std::mutex m_observerLock;
    std::atomic<bool> m_stop = false;
};
