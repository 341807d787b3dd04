#include "StderrPrompter.h"

#include <cstdio>

#include "Progress.h"
#include "platform/ConsoleText.h"

namespace cli {

void WriteMessage(const std::string& text)
{
    BreakProgressLine();
    platform::WriteText(stderr, text + '\n');
    std::fflush(stderr);
}

// The caption is the window's title: the text alone is the message.
void CStderrPrompter::ShowMessage(const std::string& text, const std::string&) { WriteMessage(text); }

std::string CStderrPrompter::ChooseFile(const std::string&) { return m_fileAnswer; }

}  // namespace cli
