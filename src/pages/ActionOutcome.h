// The words the pages put on the console's status line after a camera action, so that every
// page says "完成", "失败" and "已停止" alike.
#pragma once

#include <string>

namespace outcome {

inline constexpr const char* kDone = "完成";
inline constexpr const char* kFailed = "失败";
inline constexpr const char* kSent = "已发送";
inline constexpr const char* kStopped = "已停止";
inline constexpr const char* kLineLost = "串口已断开，操作已中止";

inline std::string Of(bool ok) { return ok ? kDone : kFailed; }
// "进行中（12/51）": how far a run has got of how far it goes.
inline std::string InProgress(long done, long total)
{
    return "进行中（" + std::to_string(done) + "/" + std::to_string(total) + "）";
}
// "已停止（12/51）": how far a run got of how far it would have gone.
inline std::string StoppedAt(long done, long total)
{
    return std::string(kStopped) + "（" + std::to_string(done) + "/" + std::to_string(total) + "）";
}

}  // namespace outcome
