// The application object: sets up Qt, the prompter and the message pump, runs the console
// window modally and ends the process when it closes.
#pragma once

class CMorvenConsoleApp {
public:
    // The process's exit code: 0 after the console closed, 1 when there is no display.
    int Run(int argc, char** argv);

    // A display to open windows on: X11 or Wayland as the environment names them, or a Qt
    // platform that needs neither (offscreen, vnc, ...). Without one Qt would abort.
    static bool HasDisplay();
};
