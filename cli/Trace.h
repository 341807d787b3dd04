// morvenctl's --trace: every frame on the line, decoded as the console's traffic monitor
// shows it, one line each, to a file or to stderr ("-"). stdout stays the command's own.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

#include "decode/TrafficRecorder.h"

namespace cli {

class CTrace {
public:
    // UsageError when the file cannot be created.
    explicit CTrace(const std::string& path);
    ~CTrace();
    CTrace(const CTrace&) = delete;
    CTrace& operator=(const CTrace&) = delete;

    ILineTap& Tap() { return m_recorder; }

private:
    void WriteReady();

    CTrafficRecorder m_recorder;
    std::mutex m_writing;  // rows come from the main thread and the port's worker
    std::FILE* m_file = nullptr;
    bool m_ownFile = false;
};

}  // namespace cli
