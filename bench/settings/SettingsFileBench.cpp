// Reads a key from 10 MB settings files in UTF-8 and in GB18030 and starts the console window
// (offscreen) in a folder holding each, and prints the medians. The three sections come after
// 10 MB of other sections, so every read passes through the whole file.
// `bench_settings_file [RUNS] [MEGABYTES]`: RUNS per figure (default 5), file size (default 10).
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/MorvenConsoleDlg.h"
#include "platform/CodePage.h"
#include "platform/PrivateProfile.h"
#include "toolkit/DialogFont.h"

namespace {

// What a fresh console writes, so the start reads only accepted values and writes nothing.
const char* const kSections = "[端口配置信息]\n端口号=COM0\n波特率=9600\n校验位=无校验\n数据位=8\n停止位=1\n"
                              "[机芯曲线校准配置信息]\nFocus最小值=-20\nFocus最大值=20\n"
                              "是否写入Flash=是\n近端校准模式=是\n远端校准模式=否\n"
                              "[机芯用户参数]\n波特率=9600\n校验位=无校验\n曲线序号=5\n机芯帧率=30帧\n"
                              "地址码=1\n机芯模式=720P30\n曲线有效性=无效\n曲线偏移量=0\n"
                              "手动对焦使能=否\n手动白平衡使能=否\n保留字=0\nCVBS使能=否\nHDMI使能=否\n"
                              "日夜模式=白天\nEV值=2\n";

std::string Utf8File(size_t bytes)
{
    std::string text;
    text.reserve(bytes + 1024);
    for (int section = 0; text.size() < bytes; ++section) {
        text += "[历史记录" + std::to_string(section) + "]\n";
        for (int key = 0; key < 100 && text.size() < bytes; ++key)
            text += "镜头" + std::to_string(key) + "=焦距校准值" + std::to_string(section * 100 + key) + "\n";
    }
    return text + kSections;
}

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

double Milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(Milliseconds(work));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const size_t megabytes = argc > 2 ? static_cast<size_t>(std::max(1, std::atoi(argv[2]))) : 10;
    namespace fs = std::filesystem;
    const fs::path top = fs::temp_directory_path() / ("morven-settings-bench-" + std::to_string(getpid()));
    const fs::path ports = top / "ports";
    fs::create_directories(ports);
    // No port is present, so the start opens nothing and never looks at a real serial device.
    setenv("MORVEN_PORT_DIR", ports.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    const std::string utf8 = Utf8File(megabytes << 20);
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {{"UTF-8", utf8}, {"GB18030", platform::Utf8ToGb18030(utf8).value()}};

    QApplication application(argc, argv);
    QApplication::setFont(toolkit::DialogFont(9));
    std::printf("%-8s %9s %14s %18s  (medians of %d runs)\n", "file", "MB", "read one key", "start the console", runs);
    for (const auto& file : files) {
        const fs::path folder = top / file.name;
        fs::create_directories(folder);
        const std::string path = (folder / "MorvenConsole.ini").string();
        Write(path, file.bytes);
        const double read = Median(runs, [&] {
            if (platform::GetProfileString(path, "机芯用户参数", "EV值", "", 10) != "2")
                std::abort();
        });
        fs::current_path(folder);
        const double start = Median(runs, [] {
            CMorvenConsoleDlg console;
            console.Create();
        });
        std::printf("%-8s %9.1f %11.1f ms %15.1f ms\n", file.name, file.bytes.size() / 1048576.0, read, start);
        std::ifstream after(path, std::ios::binary);
        if (file.bytes != std::string(std::istreambuf_iterator<char>(after), {}))
            std::printf("         the start changed the file\n");
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(top);
    return 0;
}
