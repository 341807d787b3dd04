// The user section of MorvenConsole.ini, shared by the settings and morvenctl tests: one in which
// every value is accepted and most differ from the defaults, and the default set; a case changes
// or drops single keys.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct IniLine {
    const char* key;
    const char* text;
};

inline constexpr char kUserSectionName[] = "机芯用户参数";

inline constexpr IniLine kValidUserLines[] = {
    {"波特率", "19200"},
    {"校验位", "偶校验"},
    {"曲线序号", "3"},
    {"机芯帧率", "25帧"},
    {"地址码", "4"},
    {"机芯模式", "720P30"},
    {"曲线有效性", "有效"},
    {"曲线偏移量", "5346"},  // 0x14E2: first offset -30, second 20
    {"手动对焦使能", "是"},
    {"手动白平衡使能", "是"},
    {"保留字", "7"},
    {"CVBS使能", "是"},
    {"HDMI使能", "否"},
    {"远距离自动对焦模式使能", "是"},
    {"远近端曲线偏移量校准模式使能", "是"},
    {"日夜模式", "夜晚"},
    {"EV值", "4"},
};

struct IniChange {
    std::string_view key;
    std::optional<std::string> text;  // nullopt: the key's line is left out
};

// The user section's lines the console writes when the section is missing: the default set.
// clang-format off
inline constexpr IniLine kDefaultUserLines[] = {
    {"波特率", "9600"},
    {"校验位", "无校验"},
    {"曲线序号", "5"},
    {"机芯帧率", "30帧"},
    {"地址码", "1"},
    {"机芯模式", "720P30"},
    {"曲线有效性", "无效"},
    {"曲线偏移量", "0"},
    {"手动对焦使能", "否"},
    {"手动白平衡使能", "否"},
    {"保留字", "0"},
    {"CVBS使能", "否"},
    {"HDMI使能", "否"},
    {"远距离自动对焦模式使能", "否"},
    {"日夜模式", "白天"},
    {"EV值", "2"},
};
// clang-format on

// `lines` in order, each key of `changes` with its new text or left out.
inline std::string IniLines(std::span<const IniLine> lines, std::initializer_list<IniChange> changes = {})
{
    std::string text;
    for (const IniLine& line : lines) {
        std::optional<std::string> value = line.text;
        for (const IniChange& change : changes)
            if (change.key == line.key)
                value = change.text;
        if (value)
            text += std::string(line.key) + "=" + *value + "\n";
    }
    return text;
}

// "[机芯用户参数]" and kValidUserLines in order, each key of `changes` with its new text or left out.
inline std::string ValidUserSection(std::initializer_list<IniChange> changes = {})
{
    return std::string("[") + kUserSectionName + "]\n" + IniLines(kValidUserLines, changes);
}
