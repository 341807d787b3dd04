#include "jobs/CurveRecord.h"

#include <cstdio>

#include "platform/FileAppend.h"

namespace {

constexpr int kValuesPerRow = 10;

std::string Printf(const char* format, auto... args)
{
    const int size = std::snprintf(nullptr, 0, format, args...);
    std::string text(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.pop_back();
    return text;
}

// Decodes one UTF-8 sequence at `i`; U+FFFD and one byte for anything malformed.
char32_t NextCodePoint(std::string_view text, size_t& i)
{
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        ++i;
        return U'\uFFFD';
    }
    if (i + static_cast<size_t>(extra) >= text.size()) {
        ++i;
        return U'\uFFFD';
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = byte(i + static_cast<size_t>(k));
        if ((next & 0xC0) != 0x80) {
            ++i;
            return U'\uFFFD';
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    static constexpr char32_t kLowest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLowest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return U'\uFFFD';
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

void PutUnit(std::string& out, char16_t unit)
{
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
}

}  // namespace

std::string FormatTimeLine(const std::tm& t)
{
    return Printf("//机芯曲线校准时间：%d年%d月%d日%d时%d分%d秒\n", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec);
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

std::string EncodeUtf16LeWithBom(std::string_view utf8)
{
    std::string out = "\xFF\xFE";
    out.reserve(2 + 2 * utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, i);
        if (cp >= 0x10000) {
            PutUnit(out, static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            PutUnit(out, static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            PutUnit(out, static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string WithTextExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && dot > nameStart && dot + 1 < path.size();
    return hasExtension ? path : path + ".txt";
}

std::string AppendCurveRecord(const std::string& path, const CCurveRecord& record, const std::tm& localTime)
{
    const std::string bytes = EncodeUtf16LeWithBom(FormatCurveRecord(record, localTime));
    const std::optional<platform::AppendFailure> failure = platform::AppendWhole(path, bytes);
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
    localtime_r(&now, &local);
    return local;
}
