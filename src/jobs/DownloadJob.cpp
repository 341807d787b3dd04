#include "jobs/DownloadJob.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "camera/Console.h"
#include "camera/MorvenMsgHandle.h"
#include "jobs/SendWait.h"
#include "platform/MessagePump.h"
#include "platform/Prompt.h"
#include "serial/AsyncSerialPort.h"
#include "serial/RuntimeException.h"

int CImageProgress::Maximum() const
{
    // Up to this many writes each one advances the bar by a full kStep; beyond it the range stays
    // at kMaxRange. PositionAfter has to branch on the same condition, or the bar would not end at
    // its maximum.
    if (m_writes <= static_cast<size_t>(kMaxRange / kStep))
        return static_cast<int>(m_writes) * kStep;
    return kMaxRange;
}

int CImageProgress::PositionAfter(size_t writesDone) const
{
    if (m_writes <= static_cast<size_t>(kMaxRange / kStep))
        return static_cast<int>(writesDone) * kStep;
    // Multiplied in 64 bits before dividing, which keeps the precision; the last write gives
    // exactly kMaxRange.
    return static_cast<int>(static_cast<uint64_t>(writesDone) * kMaxRange / m_writes);
}

CDownloadJob::Result CDownloadJob::DownloadToMemory(const std::function<std::string()>& chooseFile)
{
    if (!m_console.PortOpen()) {
        Report(m_callbacks.onFailure, kPortClosedText);
        return {};
    }
    if (m_callbacks.onBusy)
        m_callbacks.onBusy(true);
    Result result;
    try {
        result = Download(chooseFile);
    } catch (...) {
        // The failure that ended the download is the one to show; a reopen failing after it
        // leaves the panel to say the port is closed.
        try {
            RestoreConsolePort();
        } catch (...) {
        }
        throw;
    }
    RestoreConsolePort();
    return result;
}

CDownloadJob::Result CDownloadJob::Download(const std::function<std::string()>& chooseFile)
{
    // The file first: the loader gives up soon after its handshake, so the stream must follow
    // it at once, not after the technician has browsed for a file.
    const std::string path = chooseFile();
    if (path.empty())
        return {Outcome::Cancelled, 0, 0};
    const std::vector<uint8_t> image = ReadLoaderFile(path);
    if (StopRequested())
        return {Outcome::Stopped, 0, 0};
    if (!AutoBaudHandshake())
        return {Outcome::NoAnswer, 0, 0};
    if (m_callbacks.onPosition)
        m_callbacks.onPosition(0);
    if (StopRequested())
        return {Outcome::Stopped, 0, 0};
    const int writes = SendImage(image.data(), image.size());
    const bool whole = static_cast<size_t>(writes) == image.size() / kBlockSize + 1;
    return {whole ? Outcome::Sent : Outcome::Stopped, image.size(), writes};
}

bool CDownloadJob::StopRequested() const { return m_callbacks.stopRequested && m_callbacks.stopRequested(); }

void CDownloadJob::OpenForDownload()
{
    CAsyncSerialPort& port = m_console.SharedPort();
    if (!m_devicePath.empty()) {
        port.OpenDevice(m_devicePath, m_downloadLine);
        return;
    }
    m_downloadPort = m_console.PortNumber();
    port.Open(m_downloadPort, m_downloadLine);
}

bool CDownloadJob::AutoBaudHandshake()
{
    CAsyncSerialPort& port = m_console.SharedPort();
    if (port.IsOpen())
        port.Close();
    PumpMessages(500);
    OpenForDownload();
    m_handle.ResetRing();
    port.Write(&kAutoBaudByte, 1);
    PumpMessages(50);
    int stored = 0;
    for (int poll = 0; poll < kAnswerPolls && stored < kAnswerLength; ++poll) {
        PumpMessages(10);
        stored = m_handle.FindSyncByte();
    }
    std::array<uint8_t, CMorvenMsgHandle::kReplySize> answer{};
    m_handle.CopyOut(answer.data());
    // Counted, so that a short answer never passes on the zeros of an unwritten buffer.
    if (stored >= kAnswerLength && answer[0] == kAnswerSyncByte && answer[3] == 0x00)
        return true;
    Report(m_callbacks.onFailure, kNoAnswerText);
    return false;
}

int CDownloadJob::SendImage(const uint8_t* data, size_t length)
{
    CAsyncSerialPort& port = m_console.SharedPort();
    const size_t blocks = length / kBlockSize;
    const size_t rest = length % kBlockSize;
    const CImageProgress progress(blocks + 1);
    if (m_callbacks.onRange)
        m_callbacks.onRange(progress.Maximum());
    size_t writes = 0;
    // Counts a write and moves the bar in one place, so the two cannot drift apart.
    const auto written = [&] {
        ++writes;
        if (m_callbacks.onPosition)
            m_callbacks.onPosition(progress.PositionAfter(writes));
    };
    size_t block = 0;
    for (; block < blocks && !StopRequested(); ++block) {
        port.Write(data + block * kBlockSize, kBlockSize);
        // Waiting for each block to be taken before writing the next lets a stop request act
        // between blocks.
        WaitForSend(port, SendStage::Taken);
        written();
    }
    // Asked once more after the loop, so a stop arriving with the last whole block still holds
    // back the rest. The count then stays at `blocks`, which Download reports as Stopped.
    const bool stopped = block < blocks || StopRequested();
    if (!stopped)
        port.Write(data + blocks * kBlockSize, rest);
    // Success is only reported once the last byte has left: closing the port earlier
    // could cut the image short without a word. A stopped image ends in whole blocks.
    WaitForSend(port, SendStage::Sent);
    // Counted only after the wait above, so the bar does not fill while bytes are still on their
    // way.
    if (!stopped)
        written();
    PumpMessages(10);
    port.Close();
    return static_cast<int>(writes);
}

void CDownloadJob::RestoreConsolePort()
{
    // The buttons are released before the port is touched, so they come back even if reopening it
    // throws.
    if (m_callbacks.onBusy)
        m_callbacks.onBusy(false);
    CAsyncSerialPort& port = m_console.SharedPort();
    if (port.IsOpen())
        port.Close();
    m_console.EnsurePortOpen();
}

std::string CDownloadJob::ChooseLoaderFile() { return platform::ChooseFile(kLoaderFilter); }

std::vector<uint8_t> CDownloadJob::ReadLoaderFile(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path file(path);
    // A missing path and a directory both end here. The error_code overloads keep filesystem
    // exceptions out, so the user gets these messages instead.
    if (!fs::is_regular_file(file, error))
        throw CRuntimeException("无法打开文件“" + path + "”");
    const uintmax_t size = fs::file_size(file, error);
    if (error)
        throw CRuntimeException("无法读取文件“" + path + "”");
    // Checked before the buffer is allocated from this size.
    if (size > kMaxLoaderBytes)
        throw CRuntimeException("文件“" + path + "”太大，不能下载（最多 64 MB）");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw CRuntimeException("无法打开文件“" + path + "”");
    std::vector<uint8_t> data(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // A short read means the file shrank after its size was taken or could not be read; a further
    // byte means it grew. Either way the image would not be the whole file.
    if (in.gcount() != static_cast<std::streamsize>(data.size()) || in.peek() != std::ifstream::traits_type::eof())
        throw CRuntimeException("无法读取文件“" + path + "”");
    return data;
}
