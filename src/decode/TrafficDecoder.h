// Cuts the two byte streams of a port into frames and names them: frames split across
// reads are put together, several frames in one read are taken apart, bytes no protocol
// claims become raw rows. Best-effort and total: any input gives rows, never a failure.
// Not thread-safe: the recorder serialises the calls.
#pragma once

#include <string>
#include <vector>

#include "decode/ProtocolMatchers.h"
#include "decode/TrafficFrame.h"
#include "platform/SerialDevice.h"
#include "serial/LineTap.h"

class CTrafficRows;

class CTrafficDecoder {
public:
    // Raw bytes are shown in rows of at most this many.
    static constexpr size_t kRawRowBytes = 64;
    // A partial frame quiet this long has ended: the line's own interval time-out.
    static constexpr int64_t kQuietUs = 100'000;

    void Opened(const std::string& device, const platform::LineSettings& settings, LineStamp stamp);
    void Closed(LineStamp stamp);
    void Feed(const LineChunk& chunk);
    // Ends what waits for more bytes once it has been quiet for kQuietUs at `now`.
    void FlushQuiet(LineStamp now);
    // Ends everything that waits for more bytes.
    void FlushAll();

    // Names a row again from its protocol, direction and bytes, as the recognisers named it
    // when they cut it with nothing before it to tell; false for the rows the bytes alone
    // do not name (port events, download blocks).
    static bool Describe(TrafficFrame& frame);

    // The rows cut so far, oldest first; the caller empties it.
    std::vector<TrafficFrame>& Output() { return m_out; }
    // From now on the rows go packed into `rows` (which must outlive the calls) instead of
    // Output(), raw runs without a frame made for each.
    void SetOutput(CTrafficRows* rows) { m_rows = rows; }

private:
    struct Mark {
        size_t offset = 0;
        LineStamp stamp;
        bool writeBegins = false;
        size_t writeLength = 0;
    };
    // Bytes of one direction not yet cut, with the stamps of the pieces they came in.
    struct Stream {
        LineDirection direction;
        std::vector<uint8_t> bytes;
        std::vector<Mark> marks;
        LineStamp last;
    };
    // A boot stream block being sent.
    struct Block {
        bool open = false;
        size_t expected = 0;
        size_t sent = 0;
        LineStamp stamp;
    };

    // `final`: no more bytes will come. `endRaw`: the raw bytes at the end are a row now
    // (the other direction spoke), a frame still waiting for bytes keeps waiting.
    void Cut(Stream& s, bool final, bool endRaw = false);
    decode::Match MatchAt(Stream& s, size_t at, const Mark* writeStart, bool final, TrafficFrame& out);
    void Emit(Stream& s, size_t at, size_t length, TrafficFrame&& frame);
    // Bytes [from, to) as raw rows of kRawRowBytes, the last one shorter.
    void EmitRaw(Stream& s, size_t from, size_t to);
    // Raw rows of [from, to), all at `stamp`.
    void PutRaw(const Stream& s, LineStamp stamp, size_t from, size_t to);
    void EmitEvent(const char* name, std::string fields, LineStamp stamp);
    void Put(TrafficFrame&& frame);
    void FeedDownload(const LineChunk& chunk);
    void EndBlock();
    void Place(TrafficFrame& frame, LineStamp stamp) const;
    // The first piece that begins after `offset`.
    static std::vector<Mark>::const_iterator PieceAfter(const Stream& s, size_t offset);
    // The stamp of the piece before `piece`, in force up to its start.
    static LineStamp StampBefore(const Stream& s, std::vector<Mark>::const_iterator piece);
    static LineStamp StampAt(const Stream& s, size_t offset);

    Stream m_sent{LineDirection::Sent, {}, {}, {}};
    Stream m_received{LineDirection::Received, {}, {}, {}};
    int64_t m_openUs = 0;
    int m_lastRequest = -1;  // code of the last framed request
    bool m_awaitIspValue = false;
    bool m_awaitAutoBaud = false;
    // After the boot loader's answer, until the port closes, what is sent is the boot stream.
    bool m_download = false;
    size_t m_blocks = 0;
    Block m_block;
    std::vector<TrafficFrame> m_out;
    CTrafficRows* m_rows = nullptr;
};
