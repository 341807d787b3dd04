// The test's end of camsim's serial line: opens the pty slave by path and moves raw bytes,
// with bounded waits, so the tests see exactly what the simulated camera sends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<uint8_t>;

// "5A A5 00 02" -> bytes; the tests write their frames by hand.
Bytes HexBytes(std::string_view text);
std::string HexText(const Bytes& bytes);

class SimLine {
public:
    explicit SimLine(const std::string& device);
    ~SimLine();
    SimLine(const SimLine&) = delete;
    SimLine& operator=(const SimLine&) = delete;

    void Send(const Bytes& bytes);
    void Send(std::string_view text);
    // Reads until `count` bytes have come or `timeoutMs` passed; returns what came.
    Bytes Receive(size_t count, int timeoutMs = 5000);
    // Everything that arrives within `ms`.
    Bytes ReceiveFor(int ms);
    Bytes Transact(const Bytes& request, size_t replyLength, int timeoutMs = 5000);
    void Close();

private:
    int m_fd = -1;
};
