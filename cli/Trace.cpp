/*
 * Writes recorded line traffic as text, one line per row, to a file or stderr. The recorder's
 * ready callback runs WriteReady, which takes the waiting rows and writes them; Finish removes the
 * callback, writes the rest and closes the file. The first failure stays in m_failure and stops
 * further output.
 */
#include "Trace.h"

#include <cerrno>
#include <cstring>

#include "Options.h"
#include "decode/TrafficFormat.h"
#include "platform/ConsoleText.h"
#include "platform/FileAppend.h"

namespace cli {

CTrace::CTrace(const std::string& path) : m_path(path)
{
    if (path == "-")
        m_file = stderr;
    else if (const auto refusal = platform::WriteRefusal(path, false))
        throw OutputError("--trace: cannot write " + path + ": " + *refusal);
    m_recorder.SetReadyCallback([this] { WriteReady(); });
}

CTrace::~CTrace() { Finish(); }

std::string CTrace::Finish()
{
    // The destructor calls Finish again after an explicit call; this keeps the file from being
    // closed twice.
    if (m_finished)
        return m_failure;
    m_finished = true;
    // The port has closed by now (its console goes first): what waited for bytes is ended.
    m_recorder.SetReadyCallback(nullptr);
    WriteReady();
    if (m_file && m_file != stderr && std::fclose(m_file) != 0 && m_failure.empty())
        m_failure = "--trace: cannot write " + m_path + ": " + std::strerror(errno);
    m_file = nullptr;
    return m_failure;
}

void CTrace::WriteReady()
{
    std::lock_guard lock(m_writing);
    // Taken under the lock, so batches from two threads reach the file in order.
    const CTrafficRows rows = m_recorder.Take();
    if (rows.Size() == 0 || !m_failure.empty())
        return;
    if (!m_file && !(m_file = std::fopen(m_path.c_str(), "w"))) {
        m_failure = "--trace: cannot create " + m_path + ": " + std::strerror(errno);
        return;
    }
    bool written = true;
    for (size_t i = 0; i < rows.Size(); ++i)
        written = platform::WriteText(m_file, TrafficLine(rows.At(i)) + "\n") && written;
    if (!written || std::fflush(m_file) != 0 || std::ferror(m_file))
        m_failure = "--trace: cannot write " + m_path + ": " + std::strerror(errno);
}

}  // namespace cli
