// The application object: sets up Qt, the prompter and the message pump, runs the console
// window modally and ends the process when it closes.
#pragma once

class CMorvenConsoleApp {
public:
    // The process's exit code: 0 after the console closed, 1 when there is no display.
    int Run(int argc, char** argv);
};
