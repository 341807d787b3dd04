#include "StderrPrompter.h"

#include <cstdio>

#include "Progress.h"

namespace cli {

void CStderrPrompter::ShowMessage(const std::string& text, const std::string&)
{
    // The caption is the window's title: the text alone is the message.
    BreakProgressLine();
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    m_messageShown = true;
}

std::string CStderrPrompter::ChooseFile(const std::string&) { return m_fileAnswer; }

}  // namespace cli
