/*
 * Forwards each free function to the object g_prompter points at, the stderr fallback until
 * InstallPrompter swaps it.
 */
#include "platform/Prompt.h"

#include <cstdio>

namespace platform {
namespace {

class StderrPrompter final : public IPrompter {
public:
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        // A notice arrives here through the base class with an empty caption, so it prints without
        // a leading colon.
        if (caption.empty())
            std::fprintf(stderr, "%s\n", text.c_str());
        else
            std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
    // The base class's two save dialogs call this too, so they also come back cancelled.
    std::string ChooseFile(const std::string&) override { return {}; }
};

StderrPrompter g_defaultPrompter;
IPrompter* g_prompter = &g_defaultPrompter;

}  // namespace

IPrompter& Prompter() { return *g_prompter; }

// The pointer is only borrowed: pass nullptr before destroying an installed prompter, or later
// calls reach a dead object.
void InstallPrompter(IPrompter* prompter) { g_prompter = prompter ? prompter : &g_defaultPrompter; }

void ShowMessage(const std::string& text, const std::string& caption) { Prompter().ShowMessage(text, caption); }

std::string ChooseFile(const std::string& filter) { return Prompter().ChooseFile(filter); }

std::string ChooseSaveFile(const std::string& filter) { return Prompter().ChooseSaveFile(filter); }

std::string ChooseFileToWrite(const std::string& filter) { return Prompter().ChooseFileToWrite(filter); }

int AskChoice(const std::string& text, const std::vector<std::string>& choices)
{
    return Prompter().AskChoice(text, choices);
}

void ShowNotice(const std::string& text) { Prompter().ShowNotice(text); }

}  // namespace platform
