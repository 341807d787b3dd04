// camsim: a simulated zoom camera module on a pseudo-terminal, for the console's tests and demos.
#include "Options.h"
#include "SimLog.h"
#include "Simulator.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

// The exit status is 2 for a usage error, 1 when the log file or the simulator fails, and 0 for an
// information request or a stop by signal.
int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<camsim::SimOptions> options;
    camsim::InfoRequest info = camsim::InfoRequest::None;
    try {
        options = camsim::ParseOptions(args, &info);
    } catch (const camsim::UsageError& error) {
        std::fprintf(stderr, "camsim: %s (camsim --help lists the options)\n", error.what());
        return 2;
    }
    // Empty options without an exception mean that the arguments asked for information. Anything
    // but Version prints the usage text.
    if (!options) {
        std::fputs(info == camsim::InfoRequest::Version ? "camsim " MORVEN_VERSION "\n" : camsim::UsageText(), stdout);
        return 0;
    }

    // Declared outside the try block: the simulator keeps a reference to the log, and the catch
    // block still writes to it after the simulator is destroyed.
    camsim::CSimLog log;
    std::string error;
    if (options->logPath && !log.OpenFile(*options->logPath, error)) {
        std::fprintf(stderr, "camsim: %s\n", error.c_str());
        return 1;
    }
    try {
        camsim::CSimulator simulator(*options, log);
        log.Line("camsim ready " + std::string("COM") + std::to_string(simulator.ComNumber()) + " " +
                 simulator.LinkPath() + " " + simulator.DevicePath());
        std::printf("camsim: COM%d %s %s\n", simulator.ComNumber(), simulator.LinkPath().c_str(),
                    simulator.DevicePath().c_str());
        // Run returns only on a stop signal, and stdout into a pipe or file is buffered in full,
        // so a program waiting for this line would not get it without the flush.
        std::fflush(stdout);
        const int signal = simulator.Run();
        log.Line("camsim stopping (signal " + std::to_string(signal) + ")");
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "camsim: %s\n", failure.what());
        log.Line(std::string("camsim failed: ") + failure.what());
        return 1;
    }
    return 0;
}
