// The code download page against camsim's boot loader, which reports the stream it got: its
// length and CRC-32 must be the file's. Runs on Linux and under Wine.
#include <QProgressBar>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

#include "gui/ConsoleOnCamsim.h"
#include "resources/Dialog135CodeDownloadIds.h"

namespace {

namespace page = resources::code_download;
using enum CMorvenConsoleDlg::Tab;
constexpr int kWaitMs = 20000;

uint32_t Crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<uint8_t>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

class CodeDownloadOnCamsim : public gui_test::ConsoleOnCamsim {
protected:
    // A boot image of `bytes` bytes, answered to the file dialog; returns its content.
    std::string ChooseImage(size_t bytes)
    {
        std::string image(bytes, '\0');
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<char>(i * 7 + i / 4096);
        const std::string path = m_temp.File("image.ldr");
        WriteBytes(path, image);
        m_prompter.fileAnswer = path;
        return image;
    }
    // After the download the port runs at the panel's settings again.
    void ExpectPanelPortRestored()
    {
        EXPECT_TRUE(Page().IsEnabled(page::kDownloadToMemoryButton));
        EXPECT_TRUE(Console().PortOpen());
        ASSERT_TRUE(Console().SharedPort().IsOpen());
        EXPECT_EQ(gui_test::LineBaud(Console().SharedPort()), 9600u);
    }
};

TEST_F(CodeDownloadOnCamsim, BootLoaderReceivesTheFileWhole)
{
    Start(kDownloadTab);
    const std::string image = ChooseImage(5000);
    std::string logWhileChoosing;
    m_prompter.onFileDialog = [&] {
        gui_test::Spin(200);  // a technician who takes a while over the file
        logWhileChoosing = Sim().LogText();
    };

    Click(page::kDownloadToMemoryButton);

    EXPECT_EQ(logWhileChoosing.find("boot handshake"), std::string::npos) << logWhileChoosing;
    EXPECT_EQ(Messages(), "");
    auto* bar = Page().ControlAs<QProgressBar>(page::kProgressBar);
    EXPECT_EQ(bar->maximum(), 20);
    EXPECT_EQ(bar->value(), 20);
    char line[64];
    std::snprintf(line, sizeof line, "boot stream 5000 bytes checksum 0x%08x", Crc32(image));
    EXPECT_TRUE(Sim().WaitForLog(line, kWaitMs)) << Sim().LogText();
    ExpectPanelPortRestored();
}

TEST_F(CodeDownloadOnCamsim, WrongAnswerSendsNoStream)
{
    Start(kDownloadTab, {"--boot", "wrong"});
    ChooseImage(100);

    Click(page::kDownloadToMemoryButton);

    EXPECT_EQ(Messages(), "DSP 没有响应波特率自适应命令！\n");
    EXPECT_TRUE(Sim().WaitForLog("boot handshake [40] answer wrong", kWaitMs)) << Sim().LogText();
    EXPECT_EQ(Sim().LogText().find("boot stream "), std::string::npos) << Sim().LogText();
    ExpectPanelPortRestored();
}

}  // namespace
