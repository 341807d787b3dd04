// A long run cut short by the camera going away between two steps: its next write meets the
// hung-up line and the port raises the system's error. The run then ends as one whose wait the
// lost line cut: with the words for what happened, named on the status line.
#pragma once

#include <functional>

class IConsole;

// Runs `run`, the run of `action` ("曲线校准"). A failure raised while the console's port has
// lost its line or is closed ends it with "<action>：串口已断开，操作已中止" on the status line
// and "串口已断开，操作已中止" in a message, and gives false; other failures propagate.
bool RunWatchingTheLine(IConsole& console, const char* action, const std::function<void()>& run);

// The console's port has lost its line or was closed: a run that failed then was cut by it.
bool LineLost(IConsole& console);
