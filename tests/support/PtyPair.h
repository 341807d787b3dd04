// A pseudo-terminal pair for serial tests: the test plays the far end on the master,
// the code under test opens the slave by path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& SlavePath() const { return m_slavePath; }
    int MasterFd() const { return m_master; }

    void Send(const std::vector<uint8_t>& bytes);
    // Reads what arrives until `count` bytes or `timeoutMs` passed.
    std::vector<uint8_t> Receive(size_t count, int timeoutMs = 2000);
    // Everything that arrives within `quietMs` of silence.
    std::vector<uint8_t> Drain(int quietMs = 50);
    // Hangs up the far end: the slave then reports the line gone.
    void CloseMaster();
    // Drops the test's own slave descriptor (kept so the master never polls POLLHUP early).
    void CloseSlaveKeeper();

private:
    int m_master = -1;
    int m_slaveKeeper = -1;
    std::string m_slavePath;
};
