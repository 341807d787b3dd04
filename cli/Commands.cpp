#include "Commands.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "Trace.h"

#include "serial/RuntimeException.h"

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

CommandHandler FindCommand(std::string_view name)
{
    for (const CommandEntry& entry : kCommands) {
        if (entry.name == name)
            return entry.handler;
    }
    return nullptr;
}

int Run(const std::vector<std::string>& argv, CStderrPrompter& prompter)
{
    try {
        GlobalOptions globals = ParseGlobalOptions(argv);
        if (globals.help) {
            std::fputs(UsageText(), stdout);
            return kExitDone;
        }
        if (globals.version) {
            std::puts("morvenctl " MORVEN_VERSION);
            return kExitDone;
        }
        const CommandHandler handler = FindCommand(globals.command);
        if (!handler)
            throw UsageError("unknown command '" + globals.command + "'");
        // Declared before the command's port, so it hears the port close and writes the rest.
        std::unique_ptr<CTrace> trace;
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

}  // namespace cli
