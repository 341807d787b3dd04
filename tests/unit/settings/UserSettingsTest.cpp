/*
 * Runs the user section's reading and updating against a real settings file in a temporary current
 * directory. ReadUserDefaults both returns a block and repairs the file, so its tests check the
 * two together: refused values come back as defaults and are stored as such, while accepted text
 * stays as written. StoreUserUpdate is held to the opposite: it may touch only the curve number
 * and the four flag keys, and must leave the file alone when nothing changes. The expected blocks
 * start from ValidBlock or DefaultBlock, and each test alters just the fields its input affects.
 */
#include "settings/UserSettings.h"

#include "SettingsTestSupport.h"
#include "settings/PortSettings.h"
#include "support/CaseName.h"
#include "support/IniSample.h"

#include <gtest/gtest.h>

namespace {

// The block the shared valid section reads as.
UserConfigBlock ValidBlock()
{
    // Must agree with the shared sample section field by field: the per-key cases start from this
    // block and change only what their own line affects.
    UserConfigBlock b;
    b.baudRate = 19200;
    b.parity = 1;
    b.curveNumber = 3;
    b.frameRate = 0;
    b.address = 4;
    b.mode = 14;
    b.curveValid = 1;
    b.offset1 = -30;
    b.offset2 = 20;
    b.manualFocus = 1;
    b.manualWhiteBalance = 1;
    b.reserved = 7;
    // 0x0D is CVBS使能 (0x01), 远距离自动对焦模式使能 (0x04) and 远近端曲线偏移量校准模式使能 (0x08); HDMI使能 (0x02) is off.
    b.flags = 0x0D;
    b.dayNight = 2;
    b.brightness = 4;
    return b;
}

// What the page shows after the default set has been written.
UserConfigBlock DefaultBlock()
{
    // Fields not assigned here, such as the offsets and flags, are expected to keep the values a
    // new UserConfigBlock starts with.
    UserConfigBlock b;
    b.baudRate = 9600;
    b.curveNumber = 5;
    b.frameRate = 2;
    b.address = 1;
    b.mode = 14;
    b.dayNight = 1;
    b.brightness = 2;
    return b;
}

// Line order counts, since the tests compare whole files byte for byte.
const std::string kDefaultSetLines = IniLines(kDefaultUserLines);

class UserDefaults : public testing::Test {
protected:
    // ReadUserDefaults takes no path; it finds this file because m_dir is the current directory
    // while the fixture lives.
    std::string Path() const { return m_dir.File("MorvenConsole.ini"); }
    TempWorkDir m_dir;
};

TEST_F(UserDefaults, MissingSectionWritesTheDefaultSet)
{
    // The port section is there to show that the new section is added after it and leaves it as it
    // was.
    WriteBytes(Path(), "[端口配置信息]\n端口号=COM2\n");
    EXPECT_EQ(ReadUserDefaults({}), DefaultBlock());
    // The far/near key is not in the set; its own check then adds it.
    EXPECT_EQ(ReadBytes(Path()), std::string("[端口配置信息]\n端口号=COM2\n[机芯用户参数]\n") + kDefaultSetLines +
                                     "远近端曲线偏移量校准模式使能=否\n");
}

TEST_F(UserDefaults, MissingFileIsCreated)
{
    EXPECT_EQ(ReadUserDefaults({}), DefaultBlock());
    EXPECT_EQ(ReadBytes(Path()),
              std::string("[机芯用户参数]\n") + kDefaultSetLines + "远近端曲线偏移量校准模式使能=否\n");
}

TEST_F(UserDefaults, ValidSectionIsReadUnchanged)
{
    WriteBytes(Path(), ValidUserSection());
    EXPECT_EQ(ReadUserDefaults({}), ValidBlock());
    EXPECT_EQ(ReadBytes(Path()), ValidUserSection());
}

// 115200 is a port panel rate, not one of this section's: the whole default set replaces the
// section's values, and reading goes on from the rewritten section.
TEST_F(UserDefaults, Baud115200RewritesTheWholeSection)
{
    // The same key and rate stand in both sections, so a repair that reached the wrong one would
    // show. The extra 备注 line is a key the default set doesn't know.
    WriteBytes(Path(), "[端口配置信息]\n波特率=115200\n" + ValidUserSection({{"波特率", "115200"}}) + "备注=手写\n");
    UserConfigBlock expected = DefaultBlock();
    expected.flags = 0x08;  // the far/near key is not part of the set and keeps its "是"
    EXPECT_EQ(ReadUserDefaults({}), expected);

    // The port section keeps 115200, and keys outside the default set survive the rewrite.
    EXPECT_EQ(StoredText("端口配置信息", "波特率"), "115200");
    EXPECT_EQ(StoredText(kUserSectionName, "备注"), "手写");
    EXPECT_EQ(StoredText(kUserSectionName, "远近端曲线偏移量校准模式使能"), "是");
    EXPECT_EQ(StoredText(kUserSectionName, "波特率"), "9600");
    EXPECT_EQ(StoredText(kUserSectionName, "曲线序号"), "5");
    EXPECT_EQ(StoredText(kUserSectionName, "EV值"), "2");
}

TEST_F(UserDefaults, UpperFlagBitsKeepTheirValue)
{
    WriteBytes(Path(), ValidUserSection());
    UserConfigBlock before;
    // Only the low four bits come from the file: 0xF2 keeps its 0xF0, and the section's 0x0D
    // replaces the 2, giving 0xFD. Bit 0x02 is cleared because HDMI is off in the file.
    before.flags = 0xF2;
    EXPECT_EQ(ReadUserDefaults(before).flags, 0xFD);
}

// One changed line of the valid section, with the effect expected on the block and on the file.
struct UserCase {
    const char* name;
    const char* key;
    std::optional<std::string> text;  // nullopt: the key's line is left out
    // Applied to ValidBlock, so it names only the fields that differ from it; an empty body means
    // the block stays the same.
    void (*adjust)(UserConfigBlock&);
    // The key's text after the read; nullopt when the key must stay absent. It can differ from the
    // field: 保留字=300 reads as its low byte 44, yet the file keeps "300".
    std::optional<std::string> storedAfter;
};

class UserKey : public testing::TestWithParam<UserCase> {
protected:
    TempWorkDir m_dir;
};

// The valid section with the case's line changed: only that key's field and text may differ.
TEST_P(UserKey, OneKey)
{
    const UserCase& c = GetParam();
    // A nullopt text drops the line, which tests the value a missing key reads as; most such keys
    // are then added to the file, but 保留字 is not.
    WriteBytes(m_dir.File("MorvenConsole.ini"), ValidUserSection({{c.key, c.text}}));
    UserConfigBlock expected = ValidBlock();
    c.adjust(expected);
    // Range checks see the low byte: curve number 265 is 0x109, reads as 9 and falls back to 5,
    // while 257 is 0x101 and passes as 1. Offsets are checked as a pair: 12850 is 0x3232, 50 and
    // 50, and passes; 12851 has a first byte of 51, so both become 0.
    EXPECT_EQ(ReadUserDefaults({}), expected);
    // A refused value is replaced in the file as well, while an accepted one keeps its own text,
    // as 257 does.
    EXPECT_EQ(StoredText(kUserSectionName, c.key), c.storedAfter);
    for (const IniLine& line : kValidUserLines) {
        // The string_view makes this compare the texts of the keys, not their addresses.
        if (std::string_view(line.key) != c.key) {
            EXPECT_EQ(StoredText(kUserSectionName, line.key), line.text) << line.key;
        }
    }
}

// clang-format off
const UserCase kUserCases[] = {
    {"OffsetWord100", "曲线偏移量", "100", [](UserConfigBlock& b) { b.offset1 = b.offset2 = 0; }, "0"},
    {"MissingOffsetReads100", "曲线偏移量", std::nullopt, [](UserConfigBlock& b) { b.offset1 = b.offset2 = 0; }, "0"},
    {"OffsetSecondByteMinus51", "曲线偏移量", "-12830", [](UserConfigBlock& b) { b.offset1 = b.offset2 = 0; }, "0"},
    {"OffsetsBothNegative", "曲线偏移量", "-4894", [](UserConfigBlock& b) { b.offset1 = -30; b.offset2 = -20; },
     "-4894"},
    {"OffsetsAtBound50", "曲线偏移量", "12850", [](UserConfigBlock& b) { b.offset1 = b.offset2 = 50; }, "12850"},
    {"OffsetFirstByte51", "曲线偏移量", "12851", [](UserConfigBlock& b) { b.offset1 = b.offset2 = 0; }, "0"},
    {"CurveNumber9", "曲线序号", "9", [](UserConfigBlock& b) { b.curveNumber = 5; }, "5"},
    {"CurveNumber265LowByte9", "曲线序号", "265", [](UserConfigBlock& b) { b.curveNumber = 5; }, "5"},
    {"CurveNumber257LowByte1", "曲线序号", "257", [](UserConfigBlock& b) { b.curveNumber = 1; }, "257"},
    {"MissingCurveNumberReads0", "曲线序号", std::nullopt, [](UserConfigBlock& b) { b.curveNumber = 5; }, "5"},
    {"Ev6", "EV值", "6", [](UserConfigBlock& b) { b.brightness = 2; }, "2"},
    {"Ev0", "EV值", "0", [](UserConfigBlock& b) { b.brightness = 0; }, "0"},
    {"EvMinus1LowByte255", "EV值", "-1", [](UserConfigBlock& b) { b.brightness = 2; }, "2"},
    {"MissingEvReads10", "EV值", std::nullopt, [](UserConfigBlock& b) { b.brightness = 2; }, "2"},
    {"MissingFarNearOffsetKey", "远近端曲线偏移量校准模式使能", std::nullopt,
     [](UserConfigBlock& b) { b.flags &= static_cast<uint8_t>(~0x08); }, "否"},
    {"HdmiOn", "HDMI使能", "是", [](UserConfigBlock& b) { b.flags |= 0x02; }, "是"},
    {"UnknownCvbsText", "CVBS使能", "1", [](UserConfigBlock& b) { b.flags &= static_cast<uint8_t>(~0x01); }, "否"},
    {"Address0", "地址码", "0", [](UserConfigBlock& b) { b.address = 1; }, "1"},
    {"Address9", "地址码", "9", [](UserConfigBlock& b) { b.address = 1; }, "1"},
    {"UnknownMode", "机芯模式", "1080P", [](UserConfigBlock&) {}, "720P30"},
    {"Reserved300LowByte", "保留字", "300", [](UserConfigBlock& b) { b.reserved = 44; }, "300"},
    {"ReservedNotANumber", "保留字", "abc", [](UserConfigBlock& b) { b.reserved = 0; }, "abc"},
    {"MissingReservedNotWritten", "保留字", std::nullopt, [](UserConfigBlock& b) { b.reserved = 0; }, std::nullopt},
    {"DayNightAuto", "日夜模式", "自动", [](UserConfigBlock& b) { b.dayNight = 0; }, "自动"},
    {"UnknownDayNight", "日夜模式", "黄昏", [](UserConfigBlock& b) { b.dayNight = 1; }, "白天"},
    {"OddParity", "校验位", "奇校验", [](UserConfigBlock& b) { b.parity = 0; }, "无校验"},
    {"UnknownFrameRate", "机芯帧率", "60帧", [](UserConfigBlock& b) { b.frameRate = 2; }, "30帧"},
    {"UnknownCurveValidity", "曲线有效性", "是", [](UserConfigBlock& b) { b.curveValid = 0; }, "无效"},
    {"ManualFocusOff", "手动对焦使能", "否", [](UserConfigBlock& b) { b.manualFocus = 0; }, "否"},
    {"MissingManualWhiteBalance", "手动白平衡使能", std::nullopt, [](UserConfigBlock& b) { b.manualWhiteBalance = 0; },
     "否"},
    {"Baud57600", "波特率", "57600", [](UserConfigBlock& b) { b.baudRate = 57600; }, "57600"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(UserSettings, UserKey, testing::ValuesIn(kUserCases), CaseName());

class UserUpdate : public testing::Test {
protected:
    std::string Path() const { return m_dir.File("MorvenConsole.ini"); }
    TempWorkDir m_dir;
};

TEST_F(UserUpdate, TwiceWithTheSameCheckBoxesWritesOnlyTheFirstTime)
{
    // Creates the file, so the first update has keys to add as well as values to change.
    LoadPortSettings();  // the fresh file lacks two of the four flag keys
    UserConfigBlock fields;
    fields.curveNumber = 1;
    // 0x01 and 0x04: the first and third flag keys become "是", and the other two must be written
    // out as "否".
    fields.flags = 0x05;
    StoreUserUpdate(fields);
    EXPECT_EQ(StoredText(kUserSectionName, "曲线序号"), "1");
    EXPECT_EQ(StoredText(kUserSectionName, "CVBS使能"), "是");
    EXPECT_EQ(StoredText(kUserSectionName, "HDMI使能"), "否");
    EXPECT_EQ(StoredText(kUserSectionName, "远距离自动对焦模式使能"), "是");
    EXPECT_EQ(StoredText(kUserSectionName, "远近端曲线偏移量校准模式使能"), "否");

    const std::string before = ReadBytes(Path());
    // Begun after the first update, whose own write would otherwise count.
    const ReplacementWatch watch(Path());
    StoreUserUpdate(fields);
    // Both checks are needed: a rewrite with the same bytes shows only in the identity, a change
    // in place only in the bytes.
    EXPECT_FALSE(watch.Replaced());
    EXPECT_EQ(ReadBytes(Path()), before);
}

TEST_F(UserUpdate, OnlyCurveNumbersOneAndFiveAreStored)
{
    WriteBytes(Path(), ValidUserSection());  // 曲线序号=3, flags 0x0D
    // The flags equal the stored ones, so the curve number alone could cause a write.
    UserConfigBlock fields = ValidBlock();
    // 4 is neither 1 nor 5, so the update must leave the stored 3 and not touch the file.
    fields.curveNumber = 4;
    {
        const ReplacementWatch watch(Path());
        StoreUserUpdate(fields);
        EXPECT_FALSE(watch.Replaced());
    }

    // The same block with an accepted number is stored, so it was the value 4 that held the write
    // back.
    fields.curveNumber = 5;
    StoreUserUpdate(fields);
    EXPECT_EQ(StoredText(kUserSectionName, "曲线序号"), "5");
}

TEST_F(UserUpdate, NoOtherKeyIsWritten)
{
    WriteBytes(Path(), ValidUserSection());
    // The flags are left at their initial value, which has to turn the three keys stored as "是"
    // into "否".
    UserConfigBlock fields;  // every field differs from the stored texts
    // A rate the section would accept, yet the update must not store it.
    fields.baudRate = 2400;
    fields.curveNumber = 1;
    StoreUserUpdate(fields);
    std::string expected = ValidUserSection({{"曲线序号", "1"}});
    // HDMI使能 isn't listed because the sample already has it as "否".
    for (const char* key : {"CVBS使能", "远距离自动对焦模式使能", "远近端曲线偏移量校准模式使能"}) {
        const std::string line = std::string(key) + "=是\n";
        // If the sample no longer held the "是" line, find would return npos and replace would
        // throw, so the test can't pass on a stale expectation.
        expected.replace(expected.find(line), line.size(), std::string(key) + "=否\n");
    }
    // Comparing the whole file also catches reordered, added or dropped lines.
    EXPECT_EQ(ReadBytes(Path()), expected);
}

}  // namespace
