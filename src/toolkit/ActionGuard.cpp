#include "toolkit/ActionGuard.h"

#include <cstdio>
#include <exception>
#include <string>

#include "platform/Prompt.h"
#include "serial/RuntimeException.h"

namespace toolkit {
namespace {

void Report(const std::string& text) noexcept
{
    try {
        platform::ShowMessage(text);
    } catch (...) {
        // The prompter itself failed: stderr is all that is left.
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

// The serial layer's own failures, raised with the texts of its contract, as the technician
// reads them: among Chinese messages an English one would go unread.
std::string Shown(const std::string& text)
{
    struct Translation {
        const char* raised;
        const char* shown;
    };
    static constexpr Translation kTranslations[] = {
        {kTooMuchDataText, "一次写入的数据超过 4096 字节，串口驱动不能接收"},
        {kPortClosedWriteText, "串口已关闭，数据没有写出"},
        {kSendPendingText, "上一次写入还没有完成，数据没有写出"},
    };
    for (const Translation& t : kTranslations)
        if (text == t.raised)
            return t.shown;
    return text;
}

}  // namespace

void RunGuarded(const std::function<void()>& action) noexcept
{
    try {
        action();
    } catch (const CRuntimeException& e) {
        Report(Shown(ExceptionText(e)));
    } catch (const std::exception& e) {
        Report(e.what());
    } catch (...) {
        Report("未知错误");
    }
}

}  // namespace toolkit
