// The chooser between a console and bytes: a pipe and a file get our UTF-8 as it is, a
// console gets whole UTF-16 characters, after what the stream had buffered.
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

#include "platform/ConsoleText.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

const std::string kChinese = "串口 COM3 已被其他程序占用\n";

// The two ends are released in different places: Drain closes the writer, the destructor only the
// reader. A test therefore calls Drain once and writes nothing after it.
struct Pipe {
    Pipe()
    {
        int fds[2];
#ifdef _WIN32
        // Binary mode keeps the runtime from turning line feeds into CR LF, which would spoil the
        // byte comparison.
        EXPECT_EQ(_pipe(fds, 65536, _O_BINARY), 0);
#else
        EXPECT_EQ(::pipe(fds), 0);
#endif
        reader = fds[0];
        writer = fdopen(fds[1], "wb");
    }
    ~Pipe() { ::close(reader); }
    // All that was written, once the writing end is closed.
    std::string Drain()
    {
        // Closing comes first: it flushes the stream and lets the read loop reach the end of file,
        // where read returns 0, instead of waiting for more. As nothing reads before this, the
        // text must fit the pipe's own buffer.
        std::fclose(writer);
        std::string bytes;
        char block[256];
        for (int n; (n = static_cast<int>(::read(reader, block, sizeof block))) > 0;)
            bytes.append(block, static_cast<size_t>(n));
        return bytes;
    }
    int reader = -1;
    std::FILE* writer = nullptr;
};

TEST(ConsoleText, APipeGetsTheUtf8BytesAsTheyAre)
{
    Pipe pipe;
    ASSERT_NE(pipe.writer, nullptr);
    EXPECT_FALSE(platform::ConsoleOf(pipe.writer));
    EXPECT_TRUE(platform::WriteText(pipe.writer, kChinese));
    // A byte that is not UTF-8 goes through unreplaced, whereas the conversion for a console makes
    // it U+FFFD.
    EXPECT_TRUE(platform::WriteText(pipe.writer, "\xFF"));
    EXPECT_EQ(pipe.Drain(), kChinese + "\xFF");
}

TEST(ConsoleText, AConsoleGetsUtf16AfterWhatTheStreamBuffered)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fputs("before ", file);
    std::u16string shown;
    long fileSizeAtWrite = -1;
    const platform::ConsoleWriter console = [&](std::u16string_view text) {
        struct stat status {};
        // fstat sees only what has left the stream's buffer, so a size of 7, the length of "before
        // ", proves the flush came before the console's text.
        fstat(fileno(file), &status);
        fileSizeAtWrite = static_cast<long>(status.st_size);
        shown += text;
        return true;
    };
    EXPECT_TRUE(platform::WriteText(file, kChinese, console));
    EXPECT_EQ(shown, u"串口 COM3 已被其他程序占用\n");
    EXPECT_EQ(fileSizeAtWrite, 7);
    EXPECT_EQ(std::ftell(file), 7) << "the console's text went to the file as well";
    // A failure of the console writer becomes the result of WriteText.
    EXPECT_FALSE(platform::WriteText(file, "x", [](std::u16string_view) { return false; }));
    std::fclose(file);
}

TEST(ConsoleText, Utf16OfEveryKindOfCharacter)
{
    // A character beyond the basic plane becomes two UTF-16 units, U+1F600 being D83D DE00. The
    // two bytes of a cut-off character give one U+FFFD together, not one each.
    const struct {
        const char* name;
        std::string utf8;
        std::u16string utf16;
        // clang-format off
    } cases[] = {
        {"ascii", "COM3 ok", u"COM3 ok"},
        {"chinese", "停止", u"停止"},
        {"beyond the basic plane", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a byte that begins nothing", "a\xFF" "b", u"a\uFFFDb"},
        {"a character cut off at the end", "a\xE5\x81", u"a\uFFFD"},
        {"empty", "", u""},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(platform::ConsoleUtf16(c.utf8), c.utf16) << c.name;
}

}  // namespace
