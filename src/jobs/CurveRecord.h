// The outcome of a focus curve calibration run and the text record a save appends for it:
// UTF-16LE, a byte-order mark at the start of the file, LF line ends, Windows-compatible.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

struct CCurveRecord {
    int16_t zoomMin = 0;
    int16_t zoomMax = 0;
    int step = 1;
    // results[k] belongs to zoom position zoomMax - k * step.
    std::vector<int16_t> results;

    int Count() const { return static_cast<int>(results.size()); }
    int ZoomAt(int k) const { return zoomMax - k * step; }
};

// "//机芯曲线校准时间：…" with nothing zero-padded.
std::string FormatTimeLine(const std::tm& localTime);

// The whole record as UTF-8: two header lines, the time line, the values lowest zoom first
// as a grid of ten a row, then as a column, each block followed by two empty lines.
std::string FormatCurveRecord(const CCurveRecord& record, const std::tm& localTime);

// The text in UTF-16 little-endian with no terminator. Malformed UTF-8 becomes U+FFFD, so
// the file never receives half a character.
std::string EncodeUtf16Le(std::string_view utf8);
// FF FE, then EncodeUtf16Le.
std::string EncodeUtf16LeWithBom(std::string_view utf8);

// The chosen name with ".txt" added when its last path component has no extension
// ("result" → "result.txt"; "result.dat" and "a.b/c.d" unchanged; ".profile" and
// "result." count as having none).
std::string WithTextExtension(const std::string& path);

// What a save does with a file that holds records already.
enum class RecordWrite { Append, Replace };

// Appends the record to `path`, creating the file when missing and keeping what it holds;
// only a record that starts the file carries the byte-order mark. Saves from several
// processes at once append whole records. Replace writes the file anew with this record
// alone, the old one kept until the new one is complete. Answers an empty string on success,
// else the Chinese text to show; a write that fails half-way leaves the file as it was.
std::string AppendCurveRecord(const std::string& path, const CCurveRecord& record, const std::tm& localTime,
                              RecordWrite write = RecordWrite::Append);

std::tm LocalTimeNow();
