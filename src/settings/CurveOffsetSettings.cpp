#include "settings/CurveOffsetSettings.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsNames.h"
#include "settings/SettingsRules.h"

#include <optional>
#include <string>

namespace {

std::optional<int> FocusMinFromText(std::string_view text)
{
    const int value = ParseProfileNumber(text);
    return IsAcceptedFocusMin(value) ? std::optional<int>(value) : std::nullopt;
}

std::optional<int> FocusMaxFromText(std::string_view text)
{
    const int value = ParseProfileNumber(text);
    return IsAcceptedFocusMax(value) ? std::optional<int>(value) : std::nullopt;
}

std::optional<bool> OptionFromText(std::string_view text)
{
    return FindText<bool>(text, {{ini::kYes, true}, {ini::kNo, false}});
}

CSettingsSection CurveSection() { return CSettingsSection(SettingsFilePath(), ini::kCurveSection); }

void StoreOption(std::string_view key, bool on) { CurveSection().Write(key, on ? ini::kYes : ini::kNo); }

}  // namespace

CurveOffsetSettings LoadCurveOffsetSettings()
{
    const CSettingsSection curve = CurveSection();
    CurveOffsetSettings settings;
    settings.focusMin =
        curve.ReadOr(ini::kFocusMin, "-200", FocusMinFromText, kFallbackFocusMin, std::to_string(kFallbackFocusMin));
    settings.focusMax =
        curve.ReadOr(ini::kFocusMax, "200", FocusMaxFromText, kFallbackFocusMax, std::to_string(kFallbackFocusMax));
    // With an empty read default, a missing key matches neither yes nor no, so the option comes
    // back true and yes is written to the file.
    settings.nearMode = curve.ReadOr(ini::kNearMode, {}, OptionFromText, true, ini::kYes);
    settings.farMode = curve.ReadOr(ini::kFarMode, {}, OptionFromText, true, ini::kYes);
    settings.writeFlash = curve.ReadOr(ini::kWriteFlash, {}, OptionFromText, true, ini::kYes);
    return settings;
}

void StoreFocusRange(std::string_view minText, std::string_view maxText)
{
    const CSettingsSection curve = CurveSection();
    // The texts go in as given: a minimum of "70" is stored, then refused at the next load because
    // it is above 50, and replaced by -20.
    curve.Write(ini::kFocusMin, minText);
    curve.Write(ini::kFocusMax, maxText);
}

void StoreNearMode(bool on) { StoreOption(ini::kNearMode, on); }
void StoreFarMode(bool on) { StoreOption(ini::kFarMode, on); }
void StoreWriteFlash(bool on) { StoreOption(ini::kWriteFlash, on); }
