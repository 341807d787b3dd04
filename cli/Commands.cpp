#include "Commands.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "Progress.h"
#include "Trace.h"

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
};

}  // namespace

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
        // Made before the command's port, so it hears the port close and writes the rest.
        if (globals.tracePath) {
            trace = std::make_unique<CTrace>(*globals.tracePath);
            globals.port.trace = &trace->Tap();
        }
        CArgs args(globals.words);
        const COutput out(globals.json);
        CommandContext ctx{globals, args, out, prompter, {}};
        int code = handler(ctx);
        // A message the console would have shown means the camera did not answer as expected.
        if (code == kExitDone && prompter.MessageShown())
            code = kExitCamera;
        // Unless the device went away meanwhile: then no answer could come.
        if (code == kExitCamera && !ctx.lineLoss.empty()) {
            std::fprintf(stderr, "%s\n", ctx.lineLoss.c_str());
            code = kExitPort;
        }
        return code;
    } catch (const UsageError& e) {
        std::fprintf(stderr, "morvenctl: %s\nTry 'morvenctl --help'.\n", e.what());
        return kExitUsage;
    } catch (const OutputError& e) {
        std::fprintf(stderr, "morvenctl: %s\n", e.what());
        return kExitOutput;
    } catch (const CommandExit& e) {
        return e.code;
    } catch (const CRuntimeException& e) {
        // An open that failed or a write the port refused: the port's own text.
        std::fprintf(stderr, "%s\n", ExceptionText(e).c_str());
        return kExitPort;
    } catch (const std::exception& e) {
        // The system refused a resource (memory, a file): no crash, and no claim about the camera.
        std::fprintf(stderr, "morvenctl: %s\n", e.what());
        return kExitPort;
    }
}

}  // namespace

int Run(const std::vector<std::string>& argv, CStderrPrompter& prompter)
{
    SetSettingsFailureHandler([](const std::string& path) {
        BreakProgressLine();
        std::fprintf(stderr, "morvenctl: %s\n", SettingsFailureText(path).c_str());
    });
    std::unique_ptr<CTrace> trace;
    int code = RunCommand(argv, prompter, trace);
    // Output that was lost is no success, whatever the command did.
    const std::string traceFailure = trace ? trace->Finish() : std::string();
    if (!traceFailure.empty()) {
        std::fprintf(stderr, "morvenctl: %s\n", traceFailure.c_str());
        if (code == kExitDone)
            code = kExitOutput;
    }
    if (const std::string stdoutFailure = FinishStdout(); !stdoutFailure.empty()) {
        std::fprintf(stderr, "morvenctl: %s\n", stdoutFailure.c_str());
        if (code == kExitDone)
            code = kExitOutput;
    }
    SetSettingsFailureHandler({});
    return code;
}

}  // namespace cli
