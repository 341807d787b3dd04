/*
 * Checks how the port section of MorvenConsole.ini is created, loaded, repaired and saved. The
 * settings functions take no path: they find the file through the current directory, which
 * TempWorkDir points at a temporary directory, so fixtures must hold one before any load or save.
 * Load tests change one line of a valid section and look at both the struct and the file
 * afterwards; save tests go from a struct to the stored texts. The two directions share the same
 * key table and the same valid values.
 */
#include "settings/PortSettings.h"

#include "SettingsTestSupport.h"
#include "settings/SettingsFile.h"
#include "support/CaseName.h"
#include "support/IniSample.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <type_traits>

namespace {

// A fresh file's user section is the default set without the far focus key.
const std::string kFreshFile = std::string("[端口配置信息]\n"
                                           "端口号=COM0\n"
                                           "波特率=9600\n"
                                           "校验位=无校验\n"
                                           "数据位=8\n"
                                           "停止位=1\n"
                                           "[机芯曲线校准配置信息]\n"
                                           "Focus最小值=-20\n"
                                           "Focus最大值=20\n"
                                           "是否写入Flash=是\n"
                                           "近端校准模式=是\n"
                                           "远端校准模式=否\n"
                                           "[机芯用户参数]\n") +
                               IniLines(kDefaultUserLines, {{"远距离自动对焦模式使能", std::nullopt}});

constexpr const char* kPort = "端口配置信息";

class PortSettingsFile : public testing::Test {
protected:
    TempWorkDir m_dir;
};

TEST_F(PortSettingsFile, NoFileCreatesAllTwentyFiveKeysInOrder)
{
    // The returned defaults and the file are checked separately: the byte comparison also fixes
    // the order of sections and keys and the line ends.
    EXPECT_EQ(LoadPortSettings(), PortSettings{});
    EXPECT_EQ(ReadBytes(m_dir.File("MorvenConsole.ini")), kFreshFile);
}

TEST_F(PortSettingsFile, PathFollowsTheCurrentDirectory)
{
    // As paths: Windows writes its separators either way.
    using Path = std::filesystem::path;
    // Holds before any change of directory here, so the fixture has already made its own directory
    // the current one.
    EXPECT_EQ(Path(SettingsFilePath()), Path(m_dir.File("MorvenConsole.ini")));
    LoadPortSettings();
    std::filesystem::create_directory(m_dir.File("other"));
    std::filesystem::current_path(m_dir.File("other"));
    EXPECT_EQ(Path(SettingsFilePath()), Path(m_dir.File("other/MorvenConsole.ini")));

    // No file exists in the new directory yet, so the save has to create one there. The COM0 read
    // after going back shows that the first file was not touched.
    SavePortSettings({.portNumber = 7});
    EXPECT_EQ(StoredText(kPort, "端口号"), "COM7");
    std::filesystem::current_path(m_dir.Path());
    EXPECT_EQ(StoredText(kPort, "端口号"), "COM0");
}

struct LoadCase {
    const char* name;
    const char* key;
    std::optional<std::string> text;  // nullopt: the key's line is left out
    PortSettings expected;
    // nullopt here means the key is still absent after the load. A missing port number reads as 0
    // and is not added to the file, whereas a missing baud rate is written back as 9600.
    std::optional<std::string> storedAfter;
};

// Each text differs from its default (COM0, 9600, 无校验, 8, 1), so a fallback on one key cannot pass
// for the valid value. The order of the keys is also the order of the texts in SaveCase.
const std::pair<const char*, const char*> kValidPortLines[] = {
    {"端口号", "COM3"}, {"波特率", "19200"}, {"校验位", "偶校验"}, {"数据位", "7"}, {"停止位", "2"},
};
// The struct form of the lines above; the two must be changed together.
constexpr PortSettings kValidPort{
    .portNumber = 3, .line = {.baudRate = 19200, .parity = ParityEven, .dataBits = 7, .stopBits = StopBitsTwo}};

PortSettings WithPort(PortSettings s, int portNumber)
{
    s.portNumber = portNumber;
    return s;
}

using Line = platform::LineSettings;

// type_identity_t keeps the value out of template deduction, so T comes from the field alone and a
// plain int literal converts to the field's type. Without it a field of another type, given an
// int, would make the deduction conflict.
template <class T>
PortSettings With(PortSettings s, T Line::*field, std::type_identity_t<T> value)
{
    s.line.*field = value;
    return s;
}

class PortLoad : public testing::TestWithParam<LoadCase> {
protected:
    TempWorkDir m_dir;
};

// A valid section with the case's line changed: only that key's value and text may differ.
TEST_P(PortLoad, OneKey)
{
    // The port number is read from the fourth character on, whatever the first three are: "串口#12"
    // gives 12 and "COM5x" gives 5, and both texts stay in the file. "COM257" is out of range and
    // becomes COM0. Baud texts must match a listed rate exactly, so "09600" falls back although
    // its number would fit.
    const LoadCase& c = GetParam();
    // The comment line at the top lets the last check see that a repair rewrites single lines and
    // not the whole file.
    std::string file = "; kept\n[端口配置信息]\n";
    for (const auto& [key, text] : kValidPortLines) {
        // Compared as string_view, because the two pointers need not be equal even when the texts
        // are.
        if (std::string_view(key) != c.key)
            file += std::string(key) + "=" + text + "\n";
        else if (c.text)
            file += std::string(key) + "=" + *c.text + "\n";
    }
    WriteBytes(m_dir.File("MorvenConsole.ini"), file);

    EXPECT_EQ(LoadPortSettings(), c.expected);
    EXPECT_EQ(StoredText(kPort, c.key), c.storedAfter);
    for (const auto& [key, text] : kValidPortLines) {
        if (std::string_view(key) != c.key) {
            EXPECT_EQ(StoredText(kPort, key), text) << key;
        }
    }
    EXPECT_TRUE(ReadBytes(m_dir.File("MorvenConsole.ini")).starts_with("; kept\n"));
}

// clang-format off
const LoadCase kLoadCases[] = {
    {"Com257IsOutOfRange", "端口号", "COM257", WithPort(kValidPort, 0), "COM0"},
    {"Com256IsTheUpperBound", "端口号", "COM256", WithPort(kValidPort, 256), "COM256"},
    {"NegativePortNumber", "端口号", "COM-1", WithPort(kValidPort, 0), "COM0"},
    {"PortNumberFromFourthCharacterNotByte", "端口号", "串口#12", WithPort(kValidPort, 12),
     "串口#12"},
    {"TrailingTextAfterPortNumber", "端口号", "COM5x", WithPort(kValidPort, 5), "COM5x"},
    {"PortTextTooShortToHoldANumber", "端口号", "COM", WithPort(kValidPort, 0), "COM0"},
    {"MissingPortNumberReadsAsCom0", "端口号", std::nullopt, WithPort(kValidPort, 0), std::nullopt},
    {"Baud115200AcceptedInPortSection", "波特率", "115200", With(kValidPort, &Line::baudRate, 115200),
     "115200"},
    {"BaudNotInTheList", "波特率", "1200", With(kValidPort, &Line::baudRate, 9600), "9600"},
    {"BaudWithLeadingZero", "波特率", "09600", With(kValidPort, &Line::baudRate, 9600), "9600"},
    {"BaudLongerThanTheBuffer", "波特率", "1152000000", With(kValidPort, &Line::baudRate, 9600), "9600"},
    {"MissingBaud", "波特率", std::nullopt, With(kValidPort, &Line::baudRate, 9600), "9600"},
    {"OddParityIsNotOffered", "校验位", "奇校验", With(kValidPort, &Line::parity, ParityNone),
     "无校验"},
    {"NoParity", "校验位", "无校验", With(kValidPort, &Line::parity, ParityNone), "无校验"},
    {"NineDataBits", "数据位", "9", With(kValidPort, &Line::dataBits, 8), "8"},
    {"FiveDataBits", "数据位", "5", With(kValidPort, &Line::dataBits, 5), "5"},
    {"OneAndAHalfStopBits", "停止位", "1.5", With(kValidPort, &Line::stopBits, StopBitsOneAndHalf),
     "1.5"},
    {"ThreeStopBits", "停止位", "3", With(kValidPort, &Line::stopBits, StopBitsOne), "1"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(PortSettings, PortLoad, testing::ValuesIn(kLoadCases), CaseName());

struct SaveCase {
    const char* name;
    PortSettings settings;
    // Matched by index to the keys of kValidPortLines.
    std::array<const char*, 5> texts;  // 端口号, 波特率, 校验位, 数据位, 停止位
};

class PortSave : public testing::TestWithParam<SaveCase> {
protected:
    TempWorkDir m_dir;
};

TEST_P(PortSave, Texts)
{
    // The same key stands in another section, and earlier in the file, so a write that looked for
    // the key without its section would change the 4800. The unknown key must outlive the save as
    // well.
    WriteBytes(m_dir.File("MorvenConsole.ini"), "[机芯用户参数]\n波特率=4800\n[端口配置信息]\n未知=1\n");
    SavePortSettings(GetParam().settings);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(StoredText(kPort, kValidPortLines[i].first), GetParam().texts[i]) << kValidPortLines[i].first;
    EXPECT_EQ(StoredText(kPort, "未知"), "1");
    EXPECT_EQ(StoredText("机芯用户参数", "波特率"), "4800");
}

// Values that a load would refuse are not stored either: port 257 and -1 become COM0, 1200 baud
// becomes 9600, and odd parity becomes 无校验. Port 256 is the highest kept.
const SaveCase kSaveCases[] = {
    {"Defaults", {}, {"COM0", "9600", "无校验", "8", "1"}},
    {"EveryFieldChanged", kValidPort, {"COM3", "19200", "偶校验", "7", "2"}},
    {"Port256Kept", {.portNumber = 256, .line = {.baudRate = 115200}}, {"COM256", "115200", "无校验", "8", "1"}},
    {"PortAbove256StoredAsCom0", {.portNumber = 257}, {"COM0", "9600", "无校验", "8", "1"}},
    {"NegativePortStoredAsCom0", {.portNumber = -1}, {"COM0", "9600", "无校验", "8", "1"}},
    {"RateNotInTheList", {.line = {.baudRate = 1200}}, {"COM0", "9600", "无校验", "8", "1"}},
    {"OddParityCodeStoredAsNone", {.line = {.parity = ParityOdd}}, {"COM0", "9600", "无校验", "8", "1"}},
    {"NineDataBitsStoredAsEight", {.line = {.dataBits = 9}}, {"COM0", "9600", "无校验", "8", "1"}},
    {"OneAndAHalfStopBits", {.line = {.stopBits = StopBitsOneAndHalf}}, {"COM0", "9600", "无校验", "8", "1.5"}},
};

INSTANTIATE_TEST_SUITE_P(PortSettings, PortSave, testing::ValuesIn(kSaveCases), CaseName());

TEST_F(PortSettingsFile, SavedSettingsLoadBack)
{
    // Creates the full file first, so the save replaces existing lines instead of making a new
    // section.
    LoadPortSettings();
    SavePortSettings(kValidPort);
    EXPECT_EQ(LoadPortSettings(), kValidPort);
}

// The console goes on with its values; nothing it holds is lost when the file cannot be made.
TEST_F(PortSettingsFile, UnwritableLocationGivesDefaults)
{
    // A directory under the file's name makes both reading and writing fail, whatever rights the
    // user running the test has.
    std::filesystem::create_directory(m_dir.File("MorvenConsole.ini"));
    EXPECT_EQ(LoadPortSettings(), PortSettings{});
    // Returns no result to check; an exception escaping from here would fail the test, and the
    // directory must still be there.
    SavePortSettings(kValidPort);
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.File("MorvenConsole.ini")));
}

}  // namespace
