#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>

namespace platform {

const int kErrorBusy = EBUSY;
const int kErrorNotSerial = ENOTTY;
const int kErrorAccessDenied = EACCES;
const int kErrorGone = EIO;
const int kErrorWouldBlock = EAGAIN;

bool SystemErrorText(int code, std::string& text)
{
    const char* description = ::strerrordesc_np(code);
    text = description ? description : "";
    return description != nullptr;
}

}  // namespace platform
