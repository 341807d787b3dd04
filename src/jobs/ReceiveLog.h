// The terminal's receive history, kept as hex text and as text of the locale's charset so a
// view can switch forms at any time; bounded in size, and read by the view only as it grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "jobs/LocaleTextDecoder.h"

class CReceiveLog {
public:
    enum class Form { Hex, Text };

    // Each form keeps at most this much UTF-8 text (2 MiB: the hex form then holds the last
    // 700 KB received, two minutes of a busy 57600 baud line). Past the limit the oldest
    // quarter goes, whole lines at a time, and the text begins with kDroppedMarker, so a
    // night-long log neither grows without end nor makes the view drop lines every block.
    // A view shows a whole form in about 100 ms (a toggle or "清空").
    static constexpr size_t kDefaultLimit = size_t{2} << 20;
    static constexpr size_t kMinimumLimit = size_t{16} << 10;
    // A view further behind than this (a flood outruns any text view) skips to the newest
    // text of this size, behind the marker, so that no turn of the user-interface thread
    // spends more than a few milliseconds on the log.
    static constexpr size_t kCatchUpLimit = size_t{128} << 10;
    // Hex text runs in lines of 16 bytes, "%02X " each. A text line is broken after
    // kMaxTextLine bytes: a text view lays a line out whole on every append, so one endless
    // line would make each append cost as much as the whole log.
    static constexpr size_t kHexBytesPerLine = 16;
    static constexpr size_t kMaxTextLine = 1024;
    static constexpr const char* kDroppedMarker = "…… 更早的接收数据已丢弃 ……\n";

    // `limit` is raised to kMinimumLimit, so that a trim always ends on a line break.
    explicit CReceiveLog(size_t limit = kDefaultLimit);

    // Any thread (the port's worker); returns quickly and never waits for a reader for long.
    void Append(const uint8_t* data, size_t length);
    void Clear();

    // How far a view has shown a form; a default cursor has shown nothing.
    struct Cursor {
        uint64_t generation = 0;
        uint64_t end = 0;        // history position of the view's end
        uint64_t firstLine = 0;  // history line number of the view's first line below the marker
        bool marker = false;     // the view's first line is kDroppedMarker
    };
    // What a view does to show the form's text again, in this order.
    struct Change {
        // Replace the whole text by `append`.
        bool reset = false;
        // Otherwise remove this many lines from the top and put `prepend` in their place.
        size_t removeLines = 0;
        std::string prepend;
        std::string append;

        bool Empty() const { return !reset && removeLines == 0 && append.empty(); }
    };
    // What is new for a view at `cursor`; moves the cursor past it. A new cursor (or any
    // after Clear) gets the whole text; one more than `catchUpLimit` behind gets the newest
    // lines of at most that size; any other only what was added and which lines went.
    Change Read(Form form, Cursor& cursor, size_t catchUpLimit = kCatchUpLimit) const;
    // A form's whole text as a view shows it.
    std::string Text(Form form) const;
    size_t Limit() const { return m_limit; }

private:
    struct Store {
        std::string text;
        uint64_t base = 0;          // history position of text[0]
        uint64_t droppedLines = 0;  // history line number of text's first line
        uint64_t lines = 0;         // line breaks in text, kept as it changes so no read counts them all

        // `more` holds `breaks` line breaks.
        void Add(const std::string& more, uint64_t breaks, size_t limit);
        std::string Shown() const;
    };

    // Each returns the number of line breaks it put in `out`.
    uint64_t HexLines(const uint8_t* data, size_t length, std::string& out);
    uint64_t TextLines(const std::string& utf8, std::string& out);
    const Store& StoreOf(Form form) const { return form == Form::Hex ? m_hex : m_text; }

    const size_t m_limit;

    // Held by the writer while it formats a block, so that Read never waits for that.
    std::mutex m_formatMutex;
    CLocaleTextDecoder m_decoder;
    // Kept from block to block so that a busy line does not allocate for each.
    std::string m_decoded;
    std::string m_hexBlock;
    std::string m_textBlock;
    size_t m_hexColumn = 0;
    size_t m_textColumn = 0;
    bool m_afterCr = false;

    // Taken after m_formatMutex wherever both are held.
    mutable std::mutex m_mutex;
    Store m_hex;
    Store m_text;
    uint64_t m_generation = 1;
};
