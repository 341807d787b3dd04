// The curve offset calibration page's persistent options, section "机芯曲线校准配置信息" of
// MorvenConsole.ini: the focus offset window and the three check boxes.
#pragma once

#include <string_view>

// The window limits a run accepts, and what it uses instead.
inline constexpr int kFocusMinLowest = -100;
inline constexpr int kFocusMinHighest = 50;
inline constexpr int kFocusMaxLowest = -50;
inline constexpr int kFocusMaxHighest = 100;
inline constexpr int kFallbackFocusMin = -20;
inline constexpr int kFallbackFocusMax = 20;

constexpr bool IsAcceptedFocusMin(int value) { return value >= kFocusMinLowest && value <= kFocusMinHighest; }
constexpr bool IsAcceptedFocusMax(int value) { return value >= kFocusMaxLowest && value <= kFocusMaxHighest; }

struct CurveOffsetSettings {
    int focusMin = kFallbackFocusMin;
    int focusMax = kFallbackFocusMax;
    bool nearMode = true;
    bool farMode = true;
    bool writeFlash = true;

    friend bool operator==(const CurveOffsetSettings&, const CurveOffsetSettings&) = default;
};

// The whole section as the page's initialisation reads it; a missing or refused value is
// replaced in the file at once (a missing limit reads out of range, so it is always replaced).
CurveOffsetSettings LoadCurveOffsetSettings();

// The texts of the two range boxes, as they stand when a calibration starts.
void StoreFocusRange(std::string_view minText, std::string_view maxText);

// One check box each, written whenever it is clicked.
void StoreNearMode(bool on);
void StoreFarMode(bool on);
void StoreWriteFlash(bool on);
