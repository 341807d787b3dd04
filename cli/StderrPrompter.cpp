#include "StderrPrompter.h"

#include <cstdio>

#include "Progress.h"
#include "platform/ConsoleText.h"

namespace cli {

void CStderrPrompter::ShowMessage(const std::string& text, const std::string&)
{
    // The caption is the window's title: the text alone is the message.
    BreakProgressLine();
    platform::WriteText(stderr, text + '\n');
    std::fflush(stderr);
    m_messageShown = true;
}

std::string CStderrPrompter::ChooseFile(const std::string&) { return m_fileAnswer; }

}  // namespace cli
