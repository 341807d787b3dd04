// The console's message box as the place where a camera action's failure texts go, each at
// the moment its step fails: what the pages give the transactions' results and their jobs.
#pragma once

#include <string>

#include "jobs/FailureHook.h"
#include "platform/Prompt.h"

inline FailureHook FailureBox()
{
    return [](const std::string& text) { platform::ShowMessage(text); };
}
