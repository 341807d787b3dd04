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
    // OutputError when the file could not be written. Nothing is created or truncated yet:
    // the file is opened when the first frame comes, once the port is open.
    explicit CTrace(const std::string& path);
    ~CTrace();
    CTrace(const CTrace&) = delete;
    CTrace& operator=(const CTrace&) = delete;

    ILineTap& Tap() { return m_recorder; }

    // Writes what the closed port left and closes the file; the text of the first failure
    // (naming the file and the system's reason), or empty.
    std::string Finish();

private:
    void WriteReady();

    CTrafficRecorder m_recorder;
    std::mutex m_writing;  // rows come from the main thread and the port's worker
    std::string m_path;
    std::FILE* m_file = nullptr;
    bool m_finished = false;
    std::string m_failure;
};

}  // namespace cli
