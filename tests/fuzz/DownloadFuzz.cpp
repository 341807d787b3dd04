// libFuzzer target: the DSP download against any boot loader answer, delivered in pieces of
// any size, and any image. The first byte is the piece size, the second the answer's length;
// the answer follows, the rest is the image. The image reaches the far end whole, after the
// baud detection byte, exactly when the download reports it sent; otherwise only that byte
// went out and the loader's silence was reported.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzLine.h"
#include "jobs/DownloadJob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const std::string imagePath =
        (std::filesystem::temp_directory_path() / ("morven-download-fuzz-" + std::to_string(getpid()) + ".ldr"))
            .string();
    const size_t answerSize = std::min<size_t>(data[1] % 64, size - 2);
    const uint8_t* image = data + 2 + answerSize;
    const size_t imageSize = size - 2 - answerSize;
    std::ofstream(imagePath, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(image), imageSize);

    FuzzLine& line = FuzzLine::Instance();
    line.TakeSent();
    line.TakeMessages();
    line.Deliver(data + 2, answerSize, 1 + data[0] % 16, 1);
    CDownloadJob job(line, line.Handle());
    job.SetDevicePath(line.DevicePath());
    CDownloadJob::Callbacks callbacks;
    callbacks.onFailure = [&line](const std::string& text) { line.ShowMessage(text, {}); };
    job.SetCallbacks(callbacks);
    const CDownloadJob::Result result = job.DownloadToMemory([] { return imagePath; });
    line.Deliver(nullptr, 0, 1);

    std::vector<uint8_t> expected = {CDownloadJob::kAutoBaudByte};
    if (result.outcome == CDownloadJob::Outcome::Sent)
        expected.insert(expected.end(), image, image + imageSize);
    else if (result.outcome != CDownloadJob::Outcome::NoAnswer ||
             line.TakeMessages() != std::vector<std::string>{CDownloadJob::kNoAnswerText})
        std::abort();
    if (line.TakeSent() != expected)
        std::abort();
    // A whole answer in the first piece cannot be missed.
    const bool plainAnswer =
        answerSize == 4 && data[0] % 16 >= 3 && data[2] == CDownloadJob::kAnswerSyncByte && data[5] == 0;
    if (plainAnswer && result.outcome != CDownloadJob::Outcome::Sent)
        std::abort();
    return 0;
}
