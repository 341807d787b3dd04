#include "Trace.h"

#include <cerrno>
#include <cstring>

#include "Options.h"
#include "decode/TrafficFormat.h"
#include "platform/ConsoleText.h"

namespace cli {

CTrace::CTrace(const std::string& path)
{
    if (path == "-") {
        m_file = stderr;
    } else {
        m_file = std::fopen(path.c_str(), "w");
        if (!m_file)
            throw UsageError("--trace: cannot create '" + path + "': " + std::strerror(errno));
        m_ownFile = true;
    }
    m_recorder.SetReadyCallback([this] { WriteReady(); });
}

CTrace::~CTrace()
{
    // The port has closed by now (its console goes first): what waited for bytes is ended.
    m_recorder.SetReadyCallback(nullptr);
    WriteReady();
    if (m_ownFile)
        std::fclose(m_file);
}

void CTrace::WriteReady()
{
    std::lock_guard lock(m_writing);
    for (const TrafficFrame& frame : m_recorder.Take()) {
        platform::WriteText(m_file, TrafficLine(frame) + "\n");
    }
    std::fflush(m_file);
}

}  // namespace cli
