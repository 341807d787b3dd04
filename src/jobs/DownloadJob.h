// The DSP boot stream download: the boot loader's baud detection at the download settings,
// the loader file sent unchanged in 4096-byte blocks, and the console's own port settings
// restored afterwards, however the attempt ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "jobs/FailureHook.h"
#include "serial/SerialPort.h"

class CMorvenMsgHandle;
class IConsole;

// The progress bar of one image: (writes) × 10, stepped by 10 after each write, for as long as
// that fits the 16-bit range a progress bar takes; a larger image gets the same steps scaled
// into the largest range, so its bar still runs from 0 to full.
class CImageProgress {
public:
    static constexpr int kStep = 10;
    static constexpr int kMaxRange = 0x7FFF;

    explicit CImageProgress(size_t writes) : m_writes(writes) {}
    int Maximum() const;
    int PositionAfter(size_t writesDone) const;

private:
    size_t m_writes;
};

class CDownloadJob {
public:
    static constexpr size_t kBlockSize = 4096;
    static constexpr uint8_t kAutoBaudByte = 0x40;
    static constexpr uint8_t kAnswerSyncByte = 0xBF;
    static constexpr int kAnswerLength = 4;
    static constexpr int kAnswerPolls = 50;
    // Loader files are read whole. 64 MiB, three hours at 57600 baud, is far beyond any boot
    // stream; a larger choice is a wrong file, refused before it fills the memory.
    static constexpr size_t kMaxLoaderBytes = size_t{64} << 20;
    static constexpr const char* kLoaderFilter = "LDR文件 (*.ldr)|*.ldr|All Files (*.*)|*.*||";
    static constexpr const char* kPortClosedText = "请先打开串行口！";
    static constexpr const char* kNoAnswerText = "DSP 没有响应波特率自适应命令！";

    enum class Outcome { PortClosed, NoAnswer, Cancelled, Stopped, Sent };
    struct Result {
        Outcome outcome = Outcome::PortClosed;
        size_t bytes = 0;  // of the image
        int writes = 0;    // the final short or empty one included
    };
    // Called on the calling thread. onBusy(true) once the attempt starts (the panel's port
    // is open) and onBusy(false) before the port is restored, however it ends; the bar runs
    // from 0 to the range. Callbacks must not raise.
    struct Callbacks {
        std::function<void(bool busy)> onBusy;
        std::function<void(int maximum)> onRange;
        std::function<void(int position)> onPosition;
        // Asked before the file is chosen and before every block: true ends the download
        // there (Outcome::Stopped), the port restored as after a finished one.
        std::function<bool()> stopRequested;
        // kPortClosedText or kNoAnswerText, as the attempt meets it: the port is restored after.
        FailureHook onFailure;
    };

    CDownloadJob(IConsole& console, CMorvenMsgHandle& handle) : m_console(console), m_handle(handle) {}

    void SetCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    void SetDownloadBaud(uint32_t baud) { m_downloadLine.baudRate = baud; }
    void SetDownloadParity(SerialParity parity) { m_downloadLine.parity = parity; }
    // morvenctl's --device: the download opens this path instead of the panel's port number.
    void SetDevicePath(std::string path) { m_devicePath = std::move(path); }

    // "下载到内存": the file `chooseFile` names (empty: cancelled) is read, then the baud
    // detection and the image follow at once. Afterwards the port is closed if still open and the console reopens it with
    // its own settings, also when a failure is raised on the way; the failure then propagates.
    Result DownloadToMemory(const std::function<std::string()>& chooseFile);

    // Reopens the shared port at the download settings, sends 0x40 and expects the four
    // bytes BF xx xx 00 within 50 polls; otherwise reports kNoAnswerText. The port stays open.
    bool AutoBaudHandshake();
    // Writes the image in 4096-byte blocks and a final write of the rest (also when empty),
    // waits until the driver has sent the last byte, then closes the port. A line that stops
    // taking bytes for longer than its allowance (WaitForSend) raises, so a cut-off image is
    // never reported as sent. Returns the writes made: fewer than the blocks + 1 when a stop
    // ended it.
    int SendImage(const uint8_t* data, size_t length);

    static std::string ChooseLoaderFile();
    // Raises CRuntimeException with a Chinese text when the file cannot be read or is too big.
    static std::vector<uint8_t> ReadLoaderFile(const std::string& path);

private:
    Result Download(const std::function<std::string()>& chooseFile);
    void OpenForDownload();
    void RestoreConsolePort();
    bool StopRequested() const;

    IConsole& m_console;
    CMorvenMsgHandle& m_handle;
    Callbacks m_callbacks;
    std::string m_devicePath;
    int m_downloadPort = 0;
    // 8 data bits, one stop bit, no flow control whatever the panel has.
    platform::LineSettings m_downloadLine{.baudRate = 57600};
};
