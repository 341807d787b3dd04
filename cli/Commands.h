// The commands of morvenctl, one group a source file. Each handler reads and checks all of
// its words first (UsageError: nothing sent), then opens the port and runs the console's code.
#pragma once

#include "Options.h"
#include "Output.h"
#include "StderrPrompter.h"
#include "jobs/FailureHook.h"

namespace cli {

struct CommandContext {
    const GlobalOptions& globals;
    CArgs& args;
    const COutput& out;
    CStderrPrompter& prompter;
    // The port's text when it lost its line during the command: a command that failed then
    // exits 3, a lost device, not a camera that answered wrongly.
    std::string lineLoss;
    // A camera action reported a failure text (on stderr): a command that goes on after one,
    // as a calibration run after a failed move does, still exits 1.
    bool failureReported = false;

    // Writes the text to stderr, as the console shows it in a message box.
    void ReportFailure(const std::string& text);
    // The hook a command gives its job: ReportFailure.
    FailureHook Failures();
    // Reports the result's text, when it has one; true when the transaction succeeded.
    bool Succeeded(const TransactionResult& result);
};

using CommandHandler = int (*)(CommandContext&);

// nullptr for a name that is no command.
CommandHandler FindCommand(std::string_view name);

// Parses the command line, runs the command and maps the outcome to the exit code.
int Run(const std::vector<std::string>& argv, CStderrPrompter& prompter);

// Camera's own protocol (FramedCommands.cpp).
int RunParams(CommandContext& ctx);
int RunUser(CommandContext& ctx);
int RunLimits(CommandContext& ctx);
int RunMotor(CommandContext& ctx);
int RunCurve(CommandContext& ctx);
int RunFocusValue(CommandContext& ctx);
int RunOffset(CommandContext& ctx);
// Control protocols (ControlCommands.cpp).
int RunControl(CommandContext& ctx);
// Sensor registers (IspCommands.cpp).
int RunIspWrite(CommandContext& ctx);
int RunIspRead(CommandContext& ctx);
// Calibrations (CalibrationCommands.cpp).
int RunCalibrateCurve(CommandContext& ctx);
int RunCalibrateOffset(CommandContext& ctx);
// Download and terminal (TerminalCommands.cpp).
int RunDownload(CommandContext& ctx);
int RunSend(CommandContext& ctx);
int RunMonitor(CommandContext& ctx);
// Port list (PortsCommand.cpp).
int RunPorts(CommandContext& ctx);
// Production station and its results store (StationCommands.cpp).
int RunStation(CommandContext& ctx);
int RunResults(CommandContext& ctx);
int RunReport(CommandContext& ctx);

}  // namespace cli
