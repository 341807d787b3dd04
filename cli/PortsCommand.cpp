// `ports`: the port list as the console's port panel names it, with each port's device.
#include "Commands.h"
#include "platform/ConsoleText.h"
#include "platform/PortDirectory.h"

namespace cli {

int RunPorts(CommandContext& ctx)
{
    ctx.args.ExpectEnd();
    const platform::PortDirectory directory;
    if (const std::string refusal = directory.FolderRefusal(); !refusal.empty())
        platform::WriteText(stderr, "morvenctl: " + refusal + "\n");
    Array ports;
    std::string plain;
    for (const platform::PortEntry& entry : directory.List()) {
        const std::string name = "COM" + std::to_string(entry.number);
        ports.emplace_back(Object{{"name", name}, {"device", entry.device}});
        plain += name + "\t" + entry.device + "\n";
    }
    CReport r;
    r.Add("ports", std::move(ports));
    r.SetPlain(plain);
    ctx.out.Print(r);
    return kExitDone;
}

}  // namespace cli
