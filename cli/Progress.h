// Progress of a long run on stderr, shown only when stderr is a terminal so that logs and
// pipes stay clean; one line redrawn in place.
#pragma once

#include <string>

namespace cli {

class CProgress {
public:
    explicit CProgress(std::string label);
    ~CProgress();
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;

    void SetRange(long total);
    void SetPosition(long position);
    void Step(long amount) { SetPosition(m_position + amount); }

private:
    void Draw();

    std::string m_label;
    bool m_enabled = false;
    long m_total = 0;
    long m_position = 0;
};

// Ends a progress line still open, so that a message written next starts on a line of its own.
void BreakProgressLine();

}  // namespace cli
