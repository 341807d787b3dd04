// A camsim of the test's own and a working folder for morvenctl (the settings file is made
// in the current directory); helpers run morvenctl against the simulator's pty.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CtlRunner.h"
#include "MiniJson.h"
#include "support/CamSimProcess.h"

class CtlTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Replaces the simulator by one started with `simArgs`.
    void StartSim(const std::vector<std::string>& simArgs);

    // morvenctl with --device of the simulator first.
    CtlResult Ctl(const std::vector<std::string>& args) const;
    CtlResult CtlJson(const std::vector<std::string>& args) const;
    // morvenctl exactly as given (port from the options or the settings file).
    CtlResult CtlBare(const std::vector<std::string>& args) const;

    // The one JSON object of a successful --json run.
    static Json ParseObject(const CtlResult& result);

    // The simulator's log lines of requests it decoded, of every protocol, in order.
    std::vector<std::string> RequestLines() const;
    // Runs a request that is known to reach the camera and waits until it did, so that
    // RequestLines() then holds everything sent before it. Returns the lines before it.
    std::vector<std::string> RequestsBeforeSentinel() const;

    std::string SettingsPath() const { return m_work.File("MorvenConsole.ini"); }

    TempFolder m_work;
    std::unique_ptr<CamSimProcess> m_sim;
    std::unique_ptr<CtlRunner> m_runner;
};

std::string Describe(const CtlResult& result);
