#include "Commands.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "CommandHelp.h"
#include "Progress.h"
#include "Trace.h"

#include "platform/ConsoleText.h"
#include "serial/RuntimeException.h"
#include "settings/SettingsFile.h"

namespace cli {
namespace {

struct CommandEntry {
    std::string_view name;
    CommandHandler handler;
};

constexpr CommandEntry kCommands[] = {
    {"params", RunParams},
    {"user", RunUser},
    {"limits", RunLimits},
    {"motor", RunMotor},
    {"curve", RunCurve},
    {"focus-value", RunFocusValue},
    {"offset", RunOffset},
    {"control", RunControl},
    {"isp-write", RunIspWrite},
    {"isp-read", RunIspRead},
    {"calibrate-curve", RunCalibrateCurve},
    {"calibrate-offset", RunCalibrateOffset},
    {"download", RunDownload},
    {"send", RunSend},
    {"monitor", RunMonitor},
    {"ports", RunPorts},
    {"station", RunStation},
    {"results", RunResults},
    {"report", RunReport},
};

}  // namespace

void CommandContext::ReportFailure(const std::string& text)
{
    WriteMessage(text);
    failureReported = true;
}

FailureHook CommandContext::Failures()
{
    return [this](const std::string& text) { ReportFailure(text); };
}

bool CommandContext::Succeeded(const TransactionResult& result) { return Reported(Failures(), result); }

CommandHandler FindCommand(std::string_view name)
{
    for (const CommandEntry& entry : kCommands) {
        if (entry.name == name)
            return entry.handler;
    }
    return nullptr;
}

namespace {

// The command itself, its exit code from what it did; the trace is made here, so a refused
// command leaves its file alone.
int RunCommand(const std::vector<std::string>& argv, CStderrPrompter& prompter, std::unique_ptr<CTrace>& trace)
{
    try {
        GlobalOptions globals = ParseGlobalOptions(argv);
        if (globals.help) {
            WriteStdout(UsageText());
            return kExitDone;
        }
        if (globals.version) {
            WriteStdout("morvenctl " MORVEN_VERSION "\n");
            return kExitDone;
        }
        const CommandHandler handler = FindCommand(globals.command);
        if (!handler)
            throw UsageError("unknown command '" + globals.command + "'");
        if (AsksForHelp(globals.words)) {
            WriteStdout(CommandHelp(globals.command));
            return kExitDone;
        }
        // Made before the command's port, so it hears the port close and writes the rest.
        if (globals.tracePath) {
            trace = std::make_unique<CTrace>(*globals.tracePath);
            globals.port.trace = &trace->Tap();
        }
        CArgs args(globals.words);
        const COutput out(globals.json);
        CommandContext ctx{globals, args, out, prompter, {}};
        int code = handler(ctx);
        // A camera that did not answer as expected, unless the device went away meanwhile:
        // then no answer could come.
        if (code == kExitCamera && !ctx.lineLoss.empty()) {
            platform::WriteText(stderr, ctx.lineLoss + '\n');
            code = kExitPort;
        }
        return code;
    } catch (const UsageError& e) {
        platform::WriteText(stderr, "morvenctl: " + std::string(e.what()) + "\nTry 'morvenctl --help'.\n");
        return kExitUsage;
    } catch (const OutputError& e) {
        platform::WriteText(stderr, "morvenctl: " + std::string(e.what()) + "\n");
        return kExitOutput;
    } catch (const CommandExit& e) {
        return e.code;
    } catch (const CRuntimeException& e) {
        // An open that failed or a write the port refused: the port's own text.
        platform::WriteText(stderr, ExceptionText(e) + '\n');
        return kExitPort;
    } catch (const std::exception& e) {
        // The system refused a resource (memory, a file): no crash, and no claim about the camera.
        platform::WriteText(stderr, "morvenctl: " + std::string(e.what()) + '\n');
        return kExitPort;
    }
}

}  // namespace

int Run(const std::vector<std::string>& argv, CStderrPrompter& prompter)
{
    SetSettingsFailureHandler([](const std::string& path) {
        BreakProgressLine();
        platform::WriteText(stderr, "morvenctl: " + SettingsFailureText(path) + "\n");
    });
    std::unique_ptr<CTrace> trace;
    int code = RunCommand(argv, prompter, trace);
    // Output that was lost is no success, whatever the command did.
    const std::string traceFailure = trace ? trace->Finish() : std::string();
    if (!traceFailure.empty()) {
        platform::WriteText(stderr, "morvenctl: " + traceFailure + "\n");
        if (code == kExitDone)
            code = kExitOutput;
    }
    if (const std::string stdoutFailure = FinishStdout(); !stdoutFailure.empty()) {
        platform::WriteText(stderr, "morvenctl: " + stdoutFailure + "\n");
        if (code == kExitDone)
            code = kExitOutput;
    }
    SetSettingsFailureHandler({});
    return code;
}

}  // namespace cli
