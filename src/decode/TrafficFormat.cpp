/*
 * Builds the texts of a row from its stored values, without changing the frame or keeping state.
 * Time, clock, fields and hex each have their own function, and TrafficLine and TrafficCsvRow join
 * the results. Quoting is applied only on the CSV path.
 */
#include "decode/TrafficFormat.h"

#include <ctime>

#include "decode/FieldText.h"

namespace {

// Quotes only where a separator, quote or line break demands it, and doubles inner quotes: a"b
// becomes "a""b".
std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace

std::string TrafficTime(const TrafficFrame& frame)
{
    const int64_t us = frame.sinceOpenUs;
    const char* sign = us < 0 ? "-" : "";
    // Adding 1 before negating keeps the lowest int64_t from overflowing. For -1500 us this gives
    // 1499 + 1 = 1500, shown as "-1.500".
    const uint64_t a = us < 0 ? uint64_t(-(us + 1)) + 1 : uint64_t(us);
    return decode::Format("%s%llu.%03llu", sign, static_cast<unsigned long long>(a / 1000),
                          static_cast<unsigned long long>(a % 1000));
}

std::string TrafficClock(const TrafficFrame& frame)
{
    // Rounds down for times before the epoch, so the milliseconds never turn negative: -5000 us
    // gives second -1 and 995 ms.
    const int64_t seconds = frame.wallUs >= 0 ? frame.wallUs / 1000000 : (frame.wallUs - 999999) / 1000000;
    const time_t t = static_cast<time_t>(seconds);
    tm local{};
    localtime_r(&t, &local);
    return decode::Format("%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                          static_cast<int>((frame.wallUs - seconds * 1000000) / 1000));
}

std::string TrafficFields(const TrafficFrame& frame)
{
    std::string text = frame.fields;
    // Raw rows get their text here from the bytes, replacing `fields`; 41 00 42 shows as "A.B".
    if (frame.protocol == TrafficProtocol::Raw) {
        text = "文本=\"";
        for (const uint8_t b : frame.bytes)
            text += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
        text += '"';
    }
    if (!frame.problem.empty())
        text += (text.empty() ? std::string("[错误: ") : std::string(" [错误: ")) + frame.problem + "]";
    return text;
}

std::string TrafficHex(const TrafficFrame& frame)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(frame.bytes.size() * 3);
    for (const uint8_t b : frame.bytes) {
        if (!hex.empty())
            hex += ' ';
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0x0F];
    }
    return hex;
}

std::string TrafficLine(const TrafficFrame& frame)
{
    std::string line = TrafficTime(frame) + " ms  " + TrafficClock(frame) + "  " + DirectionName(frame) + "  " +
                       ProtocolName(frame.protocol) + "  " + frame.name;
    // Empty parts are left out with their separators, so a download block has no hex column.
    if (const std::string fields = TrafficFields(frame); !fields.empty())
        line += "  " + fields;
    if (!frame.bytes.empty())
        line += "  | " + TrafficHex(frame);
    return line;
}

std::string TrafficCsvHeader() { return "时间(ms),时钟,方向,协议,名称,字段,原始数据"; }

std::string TrafficCsvRow(const TrafficFrame& frame)
{
    // Direction, protocol and hex go unquoted because their texts hold no comma, quote or line
    // break. The order must match TrafficCsvHeader.
    return CsvField(TrafficTime(frame)) + ',' + CsvField(TrafficClock(frame)) + ',' + DirectionName(frame) + ',' +
           ProtocolName(frame.protocol) + ',' + CsvField(frame.name) + ',' + CsvField(TrafficFields(frame)) + ',' +
           TrafficHex(frame);
}
