#include "jobs/CurveRecord.h"

#include <cstdio>

#include "platform/CodePage.h"
#include "platform/FileAccess.h"
#include "platform/FileAppend.h"

namespace {

constexpr int kValuesPerRow = 10;
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
constexpr std::string_view kByteOrderMark = "\xFF\xFE";

std::string Printf(const char* format, auto... args)
{
    // The first pass only measures. The extra byte holds the terminating null that the second pass
    // writes, and pop_back removes it from the string.
    const int size = std::snprintf(nullptr, 0, format, args...);
    std::string text(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.pop_back();
    return text;
}

}  // namespace

std::string FormatTimeLine(const std::tm& t)
{
    return Printf("//机芯曲线校准时间：%d年%d月%d日%d时%d分%d秒\n", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
}

std::string FormatCurveRecord(const CCurveRecord& record, const std::tm& localTime)
{
    const int count = record.Count();
    std::string text = "//机芯曲线校准结果\n";
    text += Printf("//机芯曲线校准参数配置：Min ZOOM = %d, Max ZOOM = %d, Step = %d, Curve Count = %d\n",
                   int{record.zoomMin}, int{record.zoomMax}, record.step, count);
    text += FormatTimeLine(localTime);
    for (int row = 0; row < count; row += kValuesPerRow) {
        text += "    ";
        // Results are stored from the highest zoom down, so the index is mirrored to print the
        // lowest first. With 12 results the first row shows results 11 down to 2, the second 1 and
        // 0.
        for (int i = row; i < count && i < row + kValuesPerRow; ++i)
            text += Printf(" %4d,", int{record.results[static_cast<size_t>(count - 1 - i)]});
        text += "\n";
    }
    text += "\n\n";
    for (int i = 0; i < count; ++i)
        text += Printf(" %4d\n", int{record.results[static_cast<size_t>(count - 1 - i)]});
    text += "\n\n";
    return text;
}

std::string EncodeUtf16Le(std::string_view utf8)
{
    std::string valid;
    const size_t cutOff = platform::AppendValidUtf8(utf8, valid, kReplacementCharacter);
    for (size_t i = 0; i < cutOff; ++i)
        valid += kReplacementCharacter;
    return platform::Utf8ToUtf16Le(valid).value_or(std::string());
}

std::string EncodeUtf16LeWithBom(std::string_view utf8) { return std::string(kByteOrderMark) + EncodeUtf16Le(utf8); }

std::string WithTextExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    // A dot in a directory name lies before nameStart, a leading dot lies exactly on it and a
    // trailing dot has nothing after it; none of these counts. So "a.b/c" becomes "a.b/c.txt".
    const bool hasExtension = dot != std::string::npos && dot > nameStart && dot + 1 < path.size();
    return hasExtension ? path : path + ".txt";
}

std::string AppendCurveRecord(const std::string& path, const CCurveRecord& record, const std::tm& localTime,
                              RecordWrite write)
{
    const std::string text = FormatCurveRecord(record, localTime);
    if (write == RecordWrite::Replace) {
        const platform::CFileLock lock(path, platform::CFileLock::Mode::Exclusive);
        if (!platform::ReplaceFileContents(path, EncodeUtf16LeWithBom(text)))
            return Printf("写入文件 %s 失败", path.c_str());
        return {};
    }
    const std::optional<platform::AppendFailure> failure =
        platform::AppendWhole(path, EncodeUtf16Le(text), kByteOrderMark);
    if (!failure)
        return {};
    if (failure->opening)
        return Printf("无法打开文件 %s：%s", path.c_str(), failure->text.c_str());
    return Printf("写入文件 %s 失败：%s", path.c_str(), failure->text.c_str());
}

std::tm LocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills the caller's own struct instead of the static one that localtime shares.
    localtime_r(&now, &local);
    return local;
}
