/*
 * Redraws one counter line on stderr and keeps a file-wide flag saying that line is still open, so
 * that a message or the destructor can end it first and only once.
 */
#include "Progress.h"

#include <cstdio>
#include <unistd.h>

namespace cli {
namespace {
// Only the main thread draws progress and shows messages.
bool g_lineOpen = false;
}  // namespace

void BreakProgressLine()
{
    if (g_lineOpen)
        std::fputc('\n', stderr);
    g_lineOpen = false;
}

CProgress::CProgress(std::string label) : m_label(std::move(label)), m_enabled(::isatty(STDERR_FILENO) == 1) {}

CProgress::~CProgress() { BreakProgressLine(); }

void CProgress::SetRange(long total)
{
    m_total = total;
    Draw();
}

void CProgress::SetPosition(long position)
{
    m_position = position;
    Draw();
}

void CProgress::Draw()
{
    if (!m_enabled)
        return;
    if (m_total > 0) {
        // Integer division rounds down, so 199 of 200 shows 99; 100 appears only at or past the
        // total.
        const long percent = m_position >= m_total ? 100 : m_position * 100 / m_total;
        std::fprintf(stderr, "\r%s %ld/%ld (%ld%%)", m_label.c_str(), m_position, m_total, percent);
    } else {
        std::fprintf(stderr, "\r%s %ld", m_label.c_str(), m_position);
    }
    std::fflush(stderr);
    g_lineOpen = true;
}

}  // namespace cli
