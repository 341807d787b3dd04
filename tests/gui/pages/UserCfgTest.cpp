// The user data page in the real console against camsim: "读取" shows camsim's block, "缺省值"
// fills the page from MorvenConsole.ini and repairs it, "更新" writes the typed block to the
// camera (read back from camsim) and keeps its few keys.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "gui/ConsoleOnCamsim.h"
#include "resources/Dialog144UserDataIds.h"

#include "support/CaseName.h"
#include "support/Hex.h"

namespace {

using gui_test::ConsoleOnCamsim;

// Follows the user data block between its three holders: the camera, the page and the settings
// file. Tests start camsim with a known block or write a settings file, click one of the page's
// three buttons, then compare boxes, check boxes, file keys and the frame camsim logged. A
// successful read or the defaults give the page the fields that an update sends; without them an
// update needs a fully typed page. Messages() keeps what was shown earlier in the test, so its
// last check covers the preceding clicks too.
constexpr int kTab = CMorvenConsoleDlg::kUserTab;

using namespace resources::user_data;

// All the edit boxes of the page, for checks that they are empty and for clearing them. The order
// is not the block's and nothing depends on it.
constexpr int kBoxes[] = {kBaudEdit,         kParityEdit,      kCurveNumberEdit,        kFrameRateEdit,
                          kAddressEdit,      kModeEdit,        kCurveValidEdit,         kFirstOffsetEdit,
                          kSecondOffsetEdit, kManualFocusEdit, kManualWhiteBalanceEdit, kReservedEdit,
                          kDayNightEdit,     kBrightnessEdit};
// The order is that of the flag bits in block byte 13, bit 0 first, and of the four-element bool
// arrays below. Flags 0x0D are binary 1101: TV, long range and offset mode set, HDMI clear.
constexpr int kChecks[] = {kTvCheck, kHdmiCheck, kLongRangeCheck, kOffsetModeCheck};

// Every field different, so a box that shows or writes the wrong byte stands out:
// 19200, even, curve 3, 25 fps, address 7, mode 14, valid, byte 8 = -10, byte 9 = 12, manual
// focus, no manual white balance, reserved 42, flags TV + long range + offset mode, night,
// brightness 4.
constexpr char kCameraBlock[] = "4B 00 01 03 00 07 0E 01 F6 0C 01 00 2A 0D 02 04";

using BoxTexts = std::vector<std::pair<int, std::string>>;

// clang-format off
const BoxTexts kCameraBlockShown = {
    {kBaudEdit, "19200"},    {kParityEdit, "1"},        {kCurveNumberEdit, "3"},   {kFrameRateEdit, "0"},
    {kAddressEdit, "7"},     {kModeEdit, "14"},         {kCurveValidEdit, "1"},    {kFirstOffsetEdit, "12"},
    {kSecondOffsetEdit, "-10"}, {kManualFocusEdit, "1"}, {kManualWhiteBalanceEdit, "0"}, {kReservedEdit, "42"},
    {kDayNightEdit, "2"},    {kBrightnessEdit, "4"},
};
// clang-format on

constexpr char kUserSection[] = "机芯用户参数";
// Expected when an update finds neither fields from a read or the defaults nor a fully typed page.
// The text itself names both ways out.
constexpr char kNothingToWrite[] = "尚无用户数据：请先点击“读取”或“缺省值”，或者填写全部参数（波特率不超过57600）！\n";

// The value of `key` in `section` of an INI text; nullopt when the key is not there.
std::optional<std::string> IniValue(const std::string& text, const std::string& section, const std::string& key)
{
    // Lines before the first header belong to no section, so a key there is not found.
    bool inSection = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // The last line may lack its line break. It then ends at the end of the text, and the step
        // past it below ends the loop.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // Accepts files with CR LF line ends; otherwise the CR would become part of the value and
        // keep a header from matching.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // Decided anew at each header, so a key of the same name in another section is passed
            // over.
            inSection = line == "[" + section + "]";
        } else if (inSection && line.compare(0, key.size() + 1, key + "=") == 0) {
            // The "=" is part of the comparison, so a key that merely begins like this one does
            // not match, and neither does one with a blank before the sign. The first match wins,
            // and a key without text gives an empty string, not nullopt.
            return line.substr(key.size() + 1);
        }
    }
    return std::nullopt;
}

// camsim's log line for a user data write carrying `block`, the whole 23-byte frame in brackets.
std::string WriteLine(const std::vector<int>& block)
{
    // The length 00 12 is 18: the two command bytes 08 0D and the 16 bytes of the block. It is
    // fixed here, so `block` has to hold exactly 16 values.
    std::vector<int> frame = {0x5A, 0xA5, 0x00, 0x12, 0x08, 0x0D};
    frame.insert(frame.end(), block.begin(), block.end());
    frame.push_back(0xFF);
    // The line break at the end makes a search match only where the logged block ends too, not
    // where it goes on with more bytes.
    return "framed [" + HexText(frame) + "] write-user-config " + HexText(block) + "\n";
}

// Identity of the file's last replacement: a write replaces it, so both change with any write.
std::pair<ino_t, long> FileVersion(const std::string& path)
{
    struct stat st {};
    // A file that cannot be examined gives {0, 0}, which differs from the version of a file that
    // is there.
    if (::stat(path.c_str(), &st) != 0)
        return {0, 0};
    // Seconds and nanoseconds in one number, so that two writes within the same second can still
    // be told apart.
    return {st.st_ino, st.st_mtim.tv_nsec + st.st_mtim.tv_sec * 1000000000L};
}

class UserCfgTest : public ConsoleOnCamsim {
protected:
    // Compares just the boxes listed. One left out of `expected` goes unchecked, so a table that
    // means the whole page has to list all fourteen.
    void ExpectBoxes(const BoxTexts& expected)
    {
        for (const auto& [id, text] : expected)
            EXPECT_EQ(Text(id), text) << "box " << id;
    }
    void ExpectChecks(std::array<bool, 4> expected)
    {
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(Page().IsChecked(kChecks[i]), expected[i]) << "check box " << kChecks[i];
    }
    // A click flips a check box, so just those that differ from the wanted state are clicked.
    void SetChecks(std::array<bool, 4> checked)
    {
        for (size_t i = 0; i < checked.size(); ++i)
            if (Page().IsChecked(kChecks[i]) != checked[i])
                Click(kChecks[i]);
    }
    // Reads the file's present text at each call. A missing key gives nullopt, which equals no
    // expected text, so such a comparison fails instead of passing as empty.
    std::optional<std::string> UserKey(const std::string& key) const
    {
        return IniValue(SettingsText(), kUserSection, key);
    }
    // "读取" of camsim's block; fails the test when it did not arrive.
    void ReadCamera()
    {
        // Works only in a test that started camsim with kCameraBlock, whose first two bytes, 4B
        // 00, are the 19200 expected here. The asserts end just this function, so callers check
        // HasFatalFailure() afterwards.
        Click(kReadButton);
        ASSERT_EQ(Messages(), "");
        ASSERT_EQ(Text(kBaudEdit), "19200");
    }
};

// --- 读取 ---------------------------------------------------------------------------------------

TEST_F(UserCfgTest, ReadShowsEveryByteInItsBoxAndTheFlagBits)
{
    Start(kTab, {"--user", kCameraBlock});
    ASSERT_FALSE(HasFatalFailure());
    // All four start clear, so the three that are set after the click come from the camera's
    // flags.
    ExpectChecks({false, false, false, false});

    Click(kReadButton);

    EXPECT_EQ(Messages(), "");
    ExpectBoxes(kCameraBlockShown);
    ExpectChecks({true, false, true, true});
    Snapshot("userdata-read");
}

TEST_F(UserCfgTest, ReadWithThePanelClosedAsksForThePort)
{
    // camsim holds a block that could be read, so the empty boxes below are due to the closed
    // port.
    StartClosed(kTab, {"--user", kCameraBlock});
    ASSERT_FALSE(HasFatalFailure());
    Click(kReadButton);
    EXPECT_EQ(Messages(), std::string(gui_test::kPortClosedMessage) + "\n");
    for (int id : kBoxes)
        EXPECT_EQ(Text(id), "") << id;
}

TEST_F(UserCfgTest, ReadFromASilentCameraFailsWithItsMessageAndShowsNothing)
{
    Start(kTab, {"--silent"});
    ASSERT_FALSE(HasFatalFailure());
    Click(kReadButton);
    EXPECT_EQ(Messages(), "读取用户配置失败!\n");
    for (int id : kBoxes)
        EXPECT_EQ(Text(id), "") << id;
}

// --- 缺省值 -------------------------------------------------------------------------------------

// A user section with every key accepted, the offset key left to each case.
std::string UserSection(const std::string& extraLines, const std::string& baud = "9600")
{
    // The reserved word 300 is too large for its byte: the box shows 44, which is 300 - 256, while
    // the file keeps 300. `extraLines` lands inside the section and has to bring its own line
    // breaks.
    return "[机芯用户参数]\n波特率=" + baud +
           "\n校验位=偶校验\n曲线序号=3\n机芯帧率=25帧\n地址码=4\n机芯模式=720P30\n曲线有效性=有效\n"
           "手动对焦使能=是\n手动白平衡使能=否\n保留字=300\nCVBS使能=否\nHDMI使能=是\n"
           "远距离自动对焦模式使能=否\n远近端曲线偏移量校准模式使能=是\n日夜模式=自动\n" +
           extraLines;
}

// The cases show two kinds of repair. A missing section or a user baud of 115200 brings in the
// whole default set, though an offset mode key already there keeps its value. With the rest
// accepted, a bad offset or brightness is replaced on its own, by 0 and by 2, and the other fields
// stay as the file has them.
struct DefaultsCase {
    const char* name;
    // The complete text of the settings file, not an addition to what the console wrote at its
    // start.
    std::string file;
    BoxTexts shown;
    std::array<bool, 4> checks;
    // Just the keys that matter to the case; others in the file are not compared.
    std::vector<std::pair<std::string, std::string>> keysAfter;  // key of the user section, its text
};

// Cases go by their names in test output.
// clang-format off
const BoxTexts kDefaultSetShown = {
    {kBaudEdit, "9600"},         {kParityEdit, "0"},       {kFrameRateEdit, "2"},    {kAddressEdit, "1"},
    {kModeEdit, "14"},           {kDayNightEdit, "1"},     {kBrightnessEdit, "2"},   {kReservedEdit, "0"},
    {kCurveNumberEdit, "5"},     {kCurveValidEdit, "0"},   {kFirstOffsetEdit, "0"},  {kSecondOffsetEdit, "0"},
    {kManualFocusEdit, "0"},     {kManualWhiteBalanceEdit, "0"},
};
// clang-format on

// clang-format off
const BoxTexts kSectionShown = {
    {kBaudEdit, "9600"},     {kParityEdit, "1"},  {kCurveNumberEdit, "3"}, {kFrameRateEdit, "0"}, {kAddressEdit, "4"},
    {kModeEdit, "14"},       {kCurveValidEdit, "1"}, {kManualFocusEdit, "1"}, {kManualWhiteBalanceEdit, "0"},
    {kReservedEdit, "44"},   {kDayNightEdit, "0"},
};
// clang-format on

// `base` with the boxes of `changes` set or added.
BoxTexts With(BoxTexts base, const BoxTexts& changes)
{
    for (const auto& [id, text] : changes) {
        // `base` is a copy, so the shared table stays as it is. A box already listed gets the new
        // text in place; a second entry for it would make ExpectBoxes demand two different texts
        // of one box.
        bool found = false;
        for (auto& entry : base)
            if (entry.first == id) {
                entry.second = text;
                found = true;
            }
        // kSectionShown leaves out both offsets and the brightness, so the cases add them by this
        // path.
        if (!found)
            base.emplace_back(id, text);
    }
    return base;
}

class UserDefaults : public UserCfgTest, public testing::WithParamInterface<DefaultsCase> {};

TEST_P(UserDefaults, FillsThePageFromTheFileAndRepairsIt)
{
    const DefaultsCase& c = GetParam();
    StartClosed(kTab);
    ASSERT_FALSE(HasFatalFailure());
    // Written after the console has started, so the page has to read the file at the click and not
    // rely on what it loaded earlier.
    WriteSettings(c.file);

    Click(kDefaultsButton);

    // The settings file only: the port is not asked for.
    EXPECT_EQ(Messages(), "");
    ExpectBoxes(c.shown);
    ExpectChecks(c.checks);
    // The keys are checked after the page, since the click has to leave both the boxes and the
    // file in the repaired state.
    for (const auto& [key, text] : c.keysAfter)
        EXPECT_EQ(UserKey(key), text) << key;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, UserDefaults,
    testing::Values(
        DefaultsCase{"SectionMissingWritesTheDefaultSet",
                     "[端口配置信息]\n端口号=COM3\n",
                     kDefaultSetShown,
                     {false, false, false, false},
                     {{"波特率", "9600"}, {"校验位", "无校验"}, {"曲线序号", "5"}, {"曲线偏移量", "0"},
                      {"EV值", "2"}, {"远距离自动对焦模式使能", "否"},
                      // Not in the default set: its own check writes it.
                      {"远近端曲线偏移量校准模式使能", "否"}}},
        DefaultsCase{"UserBaud115200RewritesTheWholeSection",
                     UserSection("曲线偏移量=0\nEV值=3\n", "115200"),
                     kDefaultSetShown,
                     {false, false, false, true},
                     {{"波特率", "9600"}, {"校验位", "无校验"}, {"HDMI使能", "否"}, {"EV值", "2"},
                      {"远近端曲线偏移量校准模式使能", "是"}}},
        DefaultsCase{"SectionAcceptedAsItStands",
                     UserSection("曲线偏移量=5346\nEV值=3\n"),
                     // 5346 = 0x14E2: bits 0-7 are -30 (first box), bits 8-15 are 20 (second).
                     With(kSectionShown, {{kFirstOffsetEdit, "-30"}, {kSecondOffsetEdit, "20"}, {kBrightnessEdit, "3"}}),
                     {false, true, false, true},
                     {{"曲线偏移量", "5346"}, {"EV值", "3"}, {"保留字", "300"}}},
        DefaultsCase{"OffsetMinus12830IsRefusedAndRewritten",
                     UserSection("曲线偏移量=-12830\nEV值=3\n"),
                     With(kSectionShown, {{kFirstOffsetEdit, "0"}, {kSecondOffsetEdit, "0"}, {kBrightnessEdit, "3"}}),
                     {false, true, false, true},
                     {{"曲线偏移量", "0"}}},
        DefaultsCase{"OffsetMissingReadsAs100AndIsRewritten",
                     UserSection("EV值=3\n"),
                     With(kSectionShown, {{kFirstOffsetEdit, "0"}, {kSecondOffsetEdit, "0"}, {kBrightnessEdit, "3"}}),
                     {false, true, false, true},
                     {{"曲线偏移量", "0"}}},
        DefaultsCase{"Brightness6IsRefusedAndRewritten",
                     UserSection("曲线偏移量=0\nEV值=6\n"),
                     With(kSectionShown, {{kFirstOffsetEdit, "0"}, {kSecondOffsetEdit, "0"}, {kBrightnessEdit, "2"}}),
                     {false, true, false, true},
                     {{"EV值", "2"}}}), CaseName());
// clang-format on

TEST_F(UserCfgTest, UpdateAfterDefaultsSendsTheFlagsOfTheCheckBoxesAlone)
{
    // Flags 0xF5: bits 4-7 set besides bits 0 and 2.
    Start(kTab, {"--user", "25 80 00 05 02 01 0E 01 00 00 00 00 00 F5 00 02"});
    ASSERT_FALSE(HasFatalFailure());
    Click(kReadButton);
    ASSERT_EQ(Messages(), "");
    // The file replaces the camera's fields on the page but says nothing of flag bits 4 to 7,
    // which makes it visible whether those survive from the read.
    WriteSettings(UserSection("曲线偏移量=0\nEV值=3\n"));
    Click(kDefaultsButton);
    ExpectChecks({false, true, false, true});

    const size_t mark = Mark();
    Click(kUpdateButton);

    const std::string log = SettledLogSince(mark);
    // Byte 13 is 0A, HDMI (bit 1) and offset mode (bit 3); had the camera's upper bits been
    // carried over it would be FA. Byte 12 is 2C, the 44 that is left of the reserved word 300.
    EXPECT_NE(log.find(WriteLine(
                  {0x25, 0x80, 0x01, 0x03, 0x00, 0x04, 0x0E, 0x01, 0x00, 0x00, 0x01, 0x00, 0x2C, 0x0A, 0x00, 0x03})),
              std::string::npos)
        << log;
    EXPECT_EQ(Messages(), "");
}

// --- 更新 ---------------------------------------------------------------------------------------

struct BaudCase {
    const char* name;
    const char* typed;
    // A rate that is passed over does not stay in the box: after the update the box shows the
    // field's value again, so 57601 turns back into 19200.
    const char* shownAfter;
    // The rate split into two bytes, high one first: 57600 is 0xE100, so E1 and 00.
    int high, low;  // block bytes 0 and 1 written
};

class UpdateBaud : public UserCfgTest, public testing::WithParamInterface<BaudCase> {};

TEST_P(UpdateBaud, OnlyARateUpTo57600ReplacesTheField)
{
    const BaudCase& c = GetParam();
    Start(kTab, {"--user", kCameraBlock});
    ASSERT_FALSE(HasFatalFailure());
    // The read gives the page a rate to fall back on. Without it, a rate that is not taken would
    // have nothing to keep.
    ReadCamera();
    ASSERT_FALSE(HasFatalFailure());
    Type(kBaudEdit, c.typed);

    const size_t mark = Mark();
    Click(kUpdateButton);

    // Too high a rate within 16 bits is ignored without a word, unlike 70000 in a later test,
    // which gets a range message.
    EXPECT_EQ(Messages(), "");
    EXPECT_EQ(Text(kBaudEdit), c.shownAfter);
    const std::string log = SettledLogSince(mark);
    // The other 14 bytes are those of kCameraBlock, so the update changes the rate and nothing
    // else.
    EXPECT_NE(log.find(WriteLine(
                  {c.high, c.low, 0x01, 0x03, 0x00, 0x07, 0x0E, 0x01, 0xF6, 0x0C, 0x01, 0x00, 0x2A, 0x0D, 0x02, 0x04})),
              std::string::npos)
        << log;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Boxes, UpdateBaud,
                         testing::Values(BaudCase{"EmptyBoxKeepsTheField", "", "19200", 0x4B, 0x00},
                                         BaudCase{"Rate57600IsTaken", "57600", "57600", 0xE1, 0x00},
                                         BaudCase{"Rate2400IsTaken", "2400", "2400", 0x09, 0x60},
                                         BaudCase{"Rate57601KeepsTheField", "57601", "19200", 0x4B, 0x00},
                                         BaudCase{"Rate65535KeepsTheField", "65535", "19200", 0x4B, 0x00}), CaseName());
// clang-format on

TEST_F(UserCfgTest, UpdateWritesTheTypedBlockAndTheCameraKeepsIt)
{
    // camsim holds a different block and the page does not read it, so what is sent has to come
    // from the typed boxes alone.
    Start(kTab, {"--user", kCameraBlock});
    ASSERT_FALSE(HasFatalFailure());
    // clang-format off
    const BoxTexts typed = {
        {kBaudEdit, "38400"},   {kParityEdit, "0"},       {kCurveNumberEdit, "8"},  {kFrameRateEdit, "2"},
        {kAddressEdit, "44"},   {kModeEdit, "15"},        {kCurveValidEdit, "0"},   {kFirstOffsetEdit, "-50"},
        {kSecondOffsetEdit, "50"}, {kManualFocusEdit, "0"}, {kManualWhiteBalanceEdit, "1"}, {kReservedEdit, "255"},
        {kDayNightEdit, "1"},   {kBrightnessEdit, "5"},
    };
    // clang-format on
    for (const auto& [id, text] : typed)
        Type(id, text);
    SetChecks({false, true, true, false});

    const size_t mark = Mark();
    Click(kUpdateButton);

    EXPECT_EQ(Messages(), "");
    ExpectBoxes(typed);
    // 23 bytes: header, command, the block (byte 8 the second offset, byte 9 the first), FF.
    const std::string log = SettledLogSince(mark);
    // Byte 8 is 32, the second offset 50, and byte 9 is CE, the first offset -50 (256 - 50 = 206).
    // Swapping the two would go unnoticed with equal offsets, hence opposite signs. Flags 06 are
    // HDMI and long range.
    EXPECT_NE(log.find(WriteLine(
                  {0x96, 0x00, 0x00, 0x08, 0x02, 0x2C, 0x0F, 0x00, 0x32, 0xCE, 0x00, 0x01, 0xFF, 0x06, 0x01, 0x05})),
              std::string::npos)
        << log;

    // Read back from the camera into a page cleared by hand.
    for (int id : kBoxes)
        Type(id, "");
    // The exact opposite of what was sent, so the read has to change all four check boxes to pass.
    SetChecks({true, false, false, true});
    Click(kReadButton);
    EXPECT_EQ(Messages(), "");
    ExpectBoxes(typed);
    ExpectChecks({false, true, true, false});
}

TEST_F(UserCfgTest, UpdateStoresTheCurveNumberOnlyWhenItIsOneOrFive)
{
    Start(kTab, {"--user", kCameraBlock});
    ASSERT_FALSE(HasFatalFailure());
    ReadCamera();
    ASSERT_FALSE(HasFatalFailure());
    // Gives the key a value that differs from both numbers typed next, so that storing either one
    // would show.
    WriteSettings("[机芯用户参数]\n曲线序号=5\n");

    Type(kCurveNumberEdit, "3");
    Click(kUpdateButton);
    // An update with curve 3 must leave the file's 5 in place.
    EXPECT_EQ(UserKey("曲线序号"), "5");

    Type(kCurveNumberEdit, "1");
    Click(kUpdateButton);
    EXPECT_EQ(UserKey("曲线序号"), "1");

    // 261 does not fit the field's byte: refused, nothing stored.
    Type(kCurveNumberEdit, "261");
    Click(kUpdateButton);
    // Cut to a byte, 261 would be 5, a number that is stored. The key still being 1 shows that the
    // number was refused and not cut.
    EXPECT_EQ(UserKey("曲线序号"), "1");
    // This is the text of the whole test, so it also shows that the updates with 3 and 1 gave no
    // message.
    EXPECT_EQ(Messages(), "曲线序号必须是 0 到 255 之间的整数！\n");
}

TEST_F(UserCfgTest, UpdateTwiceWithTheSameCheckBoxesWritesTheFlagKeysOnce)
{
    Start(kTab, {"--user", kCameraBlock});
    ASSERT_FALSE(HasFatalFailure());
    ReadCamera();
    ASSERT_FALSE(HasFatalFailure());
    WriteSettings("[机芯用户参数]\n曲线序号=5\nCVBS使能=否\nHDMI使能=否\n远距离自动对焦模式使能=否\n"
                  "远近端曲线偏移量校准模式使能=否\n");
    // Taken after WriteSettings, since that call changes the file too.
    const auto fresh = FileVersion(SettingsPath());

    // The block's flags (TV, long range, offset mode) against a file that says "否" to all four.
    Click(kUpdateButton);
    EXPECT_EQ(UserKey("CVBS使能"), "是");
    // The HDMI flag is clear in the camera's block, so this key has to keep its value while the
    // other three change.
    EXPECT_EQ(UserKey("HDMI使能"), "否");
    EXPECT_EQ(UserKey("远距离自动对焦模式使能"), "是");
    EXPECT_EQ(UserKey("远近端曲线偏移量校准模式使能"), "是");
    const auto afterFirst = FileVersion(SettingsPath());
    EXPECT_NE(afterFirst, fresh);
    const std::string textAfterFirst = SettingsText();

    Click(kUpdateButton);
    // Equal text would not reveal that the file was written again with the same content; its
    // version does.
    EXPECT_EQ(FileVersion(SettingsPath()), afterFirst) << "the second update wrote the file";
    EXPECT_EQ(SettingsText(), textAfterFirst);

    // One changed check box is enough to make the next update write again, so the second update
    // did not simply stop storing.
    Click(kHdmiCheck);
    Click(kUpdateButton);
    EXPECT_EQ(UserKey("HDMI使能"), "是");
    EXPECT_EQ(Messages(), "");
}

TEST_F(UserCfgTest, UpdateBeforeAnythingSetTheFieldsIsRefusedAndSendsNothing)
{
    Start(kTab, {"--user", kCameraBlock});
    ASSERT_FALSE(HasFatalFailure());
    const std::string fileBefore = SettingsText();
    // One typed box out of fourteen: neither a read nor a full page, so there is no complete block
    // to send.
    Type(kAddressEdit, "3");

    const size_t mark = Mark();
    Click(kUpdateButton);

    EXPECT_EQ(Messages(), kNothingToWrite);
    EXPECT_EQ(SettledLogSince(mark).find("write-user-config"), std::string::npos);
    EXPECT_EQ(SettingsText(), fileBefore);
    // A refusal leaves what was typed, so the user can go on filling in the page.
    EXPECT_EQ(Text(kAddressEdit), "3");
}

TEST_F(UserCfgTest, UpdateBeforeAnyReadTakesAFullyTypedPage)
{
    // No block is given and no read is made; the fields have to come from the boxes.
    Start(kTab);
    ASSERT_FALSE(HasFatalFailure());
    // clang-format off
    const BoxTexts typed = {
        {kBaudEdit, "70000"}, {kParityEdit, "1"},      {kCurveNumberEdit, "2"}, {kFrameRateEdit, "0"}, {kAddressEdit, "2"},
        {kModeEdit, "14"},    {kCurveValidEdit, "1"},  {kFirstOffsetEdit, "1"}, {kSecondOffsetEdit, "2"}, {kManualFocusEdit, "0"},
        {kManualWhiteBalanceEdit, "0"}, {kReservedEdit, "0"}, {kDayNightEdit, "0"}, {kBrightnessEdit, "1"},
    };
    // clang-format on
    for (const auto& [id, text] : typed)
        Type(id, text);

    // A rate the field does not take is refused with its range.
    const size_t mark = Mark();
    Click(kUpdateButton);
    EXPECT_EQ(Messages(), "波特率必须是 0 到 65535 之间的整数！\n");

    Type(kBaudEdit, "4800");
    Click(kUpdateButton);
    // Still the one message of the first attempt: the second update added none.
    EXPECT_EQ(Messages(), "波特率必须是 0 到 65535 之间的整数！\n");
    const std::string log = SettledLogSince(mark);
    // The mark lies before both updates, so a single write means that the refused one sent
    // nothing.
    EXPECT_EQ(gui_test::Count(log, "write-user-config"), 1u) << log;
    // The rate 4800 is 12 C0. Flags are 00 because no check box was touched, and the second offset
    // 02 again stands before the first, 01.
    EXPECT_NE(log.find(WriteLine(
                  {0x12, 0xC0, 0x01, 0x02, 0x00, 0x02, 0x0E, 0x01, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01})),
              std::string::npos)
        << log;
}

TEST_F(UserCfgTest, UpdateWithThePanelClosedReadsNoBox)
{
    StartClosed(kTab);
    ASSERT_FALSE(HasFatalFailure());
    // Needs no port and gives the page its fields, so a later refusal cannot be for lack of data.
    Click(kDefaultsButton);
    // Taken after the defaults, because that click may itself write the settings file.
    const std::string fileBefore = SettingsText();
    // 300 does not fit the address byte, so an update that looked at the boxes would have cause to
    // complain about it.
    Type(kAddressEdit, "300");
    Click(kTvCheck);

    Click(kUpdateButton);

    EXPECT_EQ(Messages(), std::string(gui_test::kPortClosedMessage) + "\n");
    EXPECT_EQ(Text(kAddressEdit), "300");
    // The TV check box was flipped, so an update that got as far as storing the flags would have
    // changed its key in the file.
    EXPECT_EQ(SettingsText(), fileBefore);
}

}  // namespace
