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

}  // namespace

void RunGuarded(const std::function<void()>& action) noexcept
{
    try {
        action();
    } catch (const CRuntimeException& e) {
        Report(ExceptionText(e));
    } catch (const std::exception& e) {
        Report(e.what());
    } catch (...) {
        Report("未知错误");
    }
}

}  // namespace toolkit
