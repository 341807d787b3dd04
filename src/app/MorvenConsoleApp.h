// The application object: sets up Qt, the prompter and the message pump, runs the console
// window modally and ends the process when it closes.
#pragma once

#include <string>

class CMorvenConsoleApp {
public:
    // The process's exit code: 0 after the console closed, 1 when there is no display.
    int Run(int argc, char** argv);

    // A display to open windows on: X11 or Wayland as the environment names them, or a Qt
    // platform that needs neither (offscreen, vnc, ...). Without one Qt would abort.
    static bool HasDisplay();

    // The option the desktop menu's entry starts the console with: a menu has no current folder
    // worth keeping (it is $HOME or /), so the console works in a folder of its own, where its
    // MorvenConsole.ini lives. Started from a shell it keeps the shell's folder, as the file's
    // rules say.
    static constexpr const char* kDesktopOption = "--desktop";
    // $XDG_DATA_HOME/Morven (else ~/.local/share/Morven), made private to the user when missing.
    static std::string DesktopFolder();
    // Makes the folder and enters it; false, in the folder it was, when that fails.
    static bool EnterDesktopFolder();
};
