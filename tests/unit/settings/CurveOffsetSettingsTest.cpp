/*
 * Covers loading and storing the curve calibration section of MorvenConsole.ini. Tests put a file
 * into a temporary working directory, call the load or store functions, then compare both the
 * returned struct and the text left in the file, because loading also repairs missing or refused
 * values on disk.
 */
#include "settings/CurveOffsetSettings.h"

#include "SettingsTestSupport.h"
#include "settings/PortSettings.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kCurve = "机芯曲线校准配置信息";
// The order is shared: the text arrays in the tests below are matched to these keys by index, so a
// reordering here must be made there too.
constexpr const char* kKeys[] = {"Focus最小值", "Focus最大值", "是否写入Flash", "近端校准模式", "远端校准模式"};

class CurveOffsetFile : public testing::Test {
protected:
    TempWorkDir m_dir;
};

TEST_F(CurveOffsetFile, MissingSectionIsWrittenWithFallbacks)
{
    WriteBytes(m_dir.File("MorvenConsole.ini"), "[端口配置信息]\n端口号=COM1\n");
    // The defaults of the struct are the fallbacks, including far mode on. The loop below then
    // checks that the load wrote them out, and the last line that the port section was left as it
    // was.
    EXPECT_EQ(LoadCurveOffsetSettings(), CurveOffsetSettings{});
    const char* const expected[] = {"-20", "20", "是", "是", "是"};
    for (size_t i = 0; i < std::size(kKeys); ++i)
        EXPECT_EQ(StoredText(kCurve, kKeys[i]), expected[i]) << kKeys[i];
    EXPECT_EQ(StoredText("端口配置信息", "端口号"), "COM1");
}

// The fresh file turns far-end calibration off, although a refused value turns it on.
TEST_F(CurveOffsetFile, FreshFileHasFarEndOff)
{
    // Loading the port settings first creates the whole file, this section included, so the load
    // below finds a stored 否 and needs no fallback.
    LoadPortSettings();
    EXPECT_EQ(LoadCurveOffsetSettings(), (CurveOffsetSettings{.farMode = false}));
}

TEST_F(CurveOffsetFile, StoresRangeTextsAndCheckBoxes)
{
    // Texts are stored as given: "40x" stays in the file as it is, and the load below reads it by
    // its leading number, 40.
    StoreFocusRange("-35", "40x");
    StoreNearMode(false);
    StoreFarMode(true);
    StoreWriteFlash(false);
    const char* const expected[] = {"-35", "40x", "否", "否", "是"};
    for (size_t i = 0; i < std::size(kKeys); ++i)
        EXPECT_EQ(StoredText(kCurve, kKeys[i]), expected[i]) << kKeys[i];
    const CurveOffsetSettings stored{
        .focusMin = -35, .focusMax = 40, .nearMode = false, .farMode = true, .writeFlash = false};
    EXPECT_EQ(LoadCurveOffsetSettings(), stored);
}

struct CurveCase {
    const char* name;
    const char* key;
    std::optional<std::string> text;  // nullopt: the key's line is left out
    CurveOffsetSettings expected;
    std::string storedAfter;
};

class CurveLoad : public testing::TestWithParam<CurveCase> {
protected:
    TempWorkDir m_dir;
};

// A valid section (-30, 30, all options off) with the case's line changed.
TEST_P(CurveLoad, OneKey)
{
    const CurveCase& c = GetParam();
    const char* const valid[] = {"-30", "30", "否", "否", "否"};
    std::string file = "[机芯曲线校准配置信息]\n";
    for (size_t i = 0; i < std::size(kKeys); ++i) {
        // The string_view makes this a comparison of characters; two plain char pointers would
        // compare addresses.
        if (std::string_view(kKeys[i]) != c.key)
            file += std::string(kKeys[i]) + "=" + valid[i] + "\n";
        else if (c.text)
            file += std::string(kKeys[i]) + "=" + *c.text + "\n";
    }
    WriteBytes(m_dir.File("MorvenConsole.ini"), file);
    EXPECT_EQ(LoadCurveOffsetSettings(), c.expected);
    EXPECT_EQ(StoredText(kCurve, c.key), c.storedAfter);
}

// Must say the same as the valid texts in OneKey. Its values differ from the fallbacks (-20, 20
// and options on), so a fallback shows up in the result.
constexpr CurveOffsetSettings kValid{
    .focusMin = -30, .focusMax = 30, .nearMode = false, .farMode = false, .writeFlash = false};

CurveOffsetSettings WithMin(int v)
{
    auto s = kValid;
    s.focusMin = v;
    return s;
}
CurveOffsetSettings WithMax(int v)
{
    auto s = kValid;
    s.focusMax = v;
    return s;
}
// Takes a pointer to member, so one helper can switch on whichever option the row is about.
CurveOffsetSettings WithOption(bool CurveOffsetSettings::*f)
{
    auto s = kValid;
    s.*f = true;
    return s;
}

// The minimum is accepted from -100 to 50: -101 and 51 both fall back to -20, and the file is
// rewritten to match. The maximum is accepted at -50, while -51 and 101 give 20. For the options
// any text that is not known, an empty one included, means on and is stored as 是.
const CurveCase kCurveCases[] = {
    {"MissingFocusMinReadsMinus200", "Focus最小值", std::nullopt, WithMin(-20), "-20"},
    {"FocusMinLowerBound", "Focus最小值", "-100", WithMin(-100), "-100"},
    {"FocusMinBelowRange", "Focus最小值", "-101", WithMin(-20), "-20"},
    {"FocusMinUpperBound", "Focus最小值", "50", WithMin(50), "50"},
    {"FocusMinAboveRange", "Focus最小值", "51", WithMin(-20), "-20"},
    {"MissingFocusMaxReads200", "Focus最大值", std::nullopt, WithMax(20), "20"},
    {"FocusMaxLowerBound", "Focus最大值", "-50", WithMax(-50), "-50"},
    {"FocusMaxBelowRange", "Focus最大值", "-51", WithMax(20), "20"},
    {"FocusMaxAboveRange", "Focus最大值", "101", WithMax(20), "20"},
    {"NearModeOn", "近端校准模式", "是", WithOption(&CurveOffsetSettings::nearMode), "是"},
    {"UnknownNearModeTurnsItOn", "近端校准模式", "yes", WithOption(&CurveOffsetSettings::nearMode), "是"},
    {"MissingFarModeTurnsItOn", "远端校准模式", std::nullopt, WithOption(&CurveOffsetSettings::farMode), "是"},
    {"EmptyWriteFlashTurnsItOn", "是否写入Flash", "", WithOption(&CurveOffsetSettings::writeFlash), "是"},
};

INSTANTIATE_TEST_SUITE_P(CurveOffsetSettings, CurveLoad, testing::ValuesIn(kCurveCases), CaseName());

}  // namespace
