// The Windows build has neither the station nor its store: say so instead of "unknown command".
#include "Commands.h"

namespace cli {
namespace {

int Unavailable(const char* command)
{
    throw UsageError(std::string(command) + ": the production station and its results store are not part of the "
                                            "Windows build; run it on the Linux station PC");
}

}  // namespace

int RunStation(CommandContext&) { return Unavailable("station"); }
int RunResults(CommandContext&) { return Unavailable("results"); }
int RunReport(CommandContext&) { return Unavailable("report"); }

}  // namespace cli
