#include "platform/SystemError.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>

namespace platform {

const int kErrorBusy = EBUSY;
const int kErrorNotSerial = ENOTTY;
const int kErrorAccessDenied = EACCES;
const int kErrorGone = EIO;
const int kErrorWouldBlock = EAGAIN;

namespace {

// The user's message language, as FormatMessage gives a Windows user's: made once, kept.
locale_t UserMessageLocale()
{
    static const locale_t locale = ::newlocale(LC_MESSAGES_MASK, "", static_cast<locale_t>(nullptr));
    return locale;
}

// The codes a technician meets at a serial port, for a C library without Chinese messages:
// the console speaks Chinese whatever the language of the system's own texts.
const char* ChineseText(int code)
{
    switch (code) {
    case EIO: return "输入/输出错误：设备已断开或不再响应";
    case ENXIO: return "设备不存在：串口已拔出或没有接上";
    case ENODEV: return "没有这个设备";
    case EBUSY: return "设备正忙：已被其他程序占用";
    case EACCES: return "权限不够，不能打开设备";
    case EAGAIN: return "串口驱动暂时不能接收更多数据";
    default: return nullptr;
    }
}

}  // namespace

bool SystemErrorText(int code, std::string& text)
{
    const char* untranslated = ::strerrordesc_np(code);
    if (!untranslated) {
        text.clear();
        return false;
    }
    const locale_t locale = UserMessageLocale();
    text = locale ? ::strerror_l(code, locale) : untranslated;
    // Untranslated: the library has no text in the user's language.
    if (text == untranslated)
        if (const char* chinese = ChineseText(code))
            text = chinese;
    return true;
}

}  // namespace platform
