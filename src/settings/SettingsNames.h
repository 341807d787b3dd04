// The names and fixed texts of MorvenConsole.ini: its file name, sections, keys and value texts.
// They are the file format, shared with files written on Windows: never translate them.
#pragma once

#include <string_view>

namespace ini {

inline constexpr std::string_view kFileName = "MorvenConsole.ini";

// Every value is read into a buffer of this many characters, so at most 9 are seen.
inline constexpr int kValueBufferChars = 10;

inline constexpr std::string_view kPortSection = "端口配置信息";
inline constexpr std::string_view kCurveSection = "机芯曲线校准配置信息";
inline constexpr std::string_view kUserSection = "机芯用户参数";

// Port section.
inline constexpr std::string_view kPortNumber = "端口号";
inline constexpr std::string_view kPortBaudRate = "波特率";
inline constexpr std::string_view kPortParity = "校验位";
inline constexpr std::string_view kPortDataBits = "数据位";
inline constexpr std::string_view kPortStopBits = "停止位";

// Curve offset section.
inline constexpr std::string_view kFocusMin = "Focus最小值";
inline constexpr std::string_view kFocusMax = "Focus最大值";
inline constexpr std::string_view kWriteFlash = "是否写入Flash";
inline constexpr std::string_view kNearMode = "近端校准模式";
inline constexpr std::string_view kFarMode = "远端校准模式";

// User section.
inline constexpr std::string_view kUserBaudRate = "波特率";
inline constexpr std::string_view kUserParity = "校验位";
inline constexpr std::string_view kCurveNumber = "曲线序号";
inline constexpr std::string_view kFrameRate = "机芯帧率";
inline constexpr std::string_view kAddress = "地址码";
inline constexpr std::string_view kCameraMode = "机芯模式";
inline constexpr std::string_view kCurveValid = "曲线有效性";
inline constexpr std::string_view kCurveOffset = "曲线偏移量";
inline constexpr std::string_view kManualFocus = "手动对焦使能";
inline constexpr std::string_view kManualWhiteBalance = "手动白平衡使能";
inline constexpr std::string_view kReserved = "保留字";
inline constexpr std::string_view kCvbsEnable = "CVBS使能";
inline constexpr std::string_view kHdmiEnable = "HDMI使能";
inline constexpr std::string_view kLongRangeFocusEnable = "远距离自动对焦模式使能";
inline constexpr std::string_view kOffsetCalibrationEnable = "远近端曲线偏移量校准模式使能";
inline constexpr std::string_view kDayNightMode = "日夜模式";
inline constexpr std::string_view kBrightness = "EV值";

// Value texts.
inline constexpr std::string_view kYes = "是";
inline constexpr std::string_view kNo = "否";
inline constexpr std::string_view kParityNone = "无校验";
inline constexpr std::string_view kParityEven = "偶校验";
inline constexpr std::string_view kFrameRate30 = "30帧";
inline constexpr std::string_view kFrameRate25 = "25帧";
inline constexpr std::string_view kMode720P30 = "720P30";
inline constexpr std::string_view kCurveInvalid = "无效";
inline constexpr std::string_view kCurveValidText = "有效";
inline constexpr std::string_view kDay = "白天";
inline constexpr std::string_view kNight = "夜晚";
inline constexpr std::string_view kAuto = "自动";
inline constexpr std::string_view kStopBitsOne = "1";
inline constexpr std::string_view kStopBitsOneAndHalf = "1.5";
inline constexpr std::string_view kStopBitsTwo = "2";
inline constexpr std::string_view kPortNumberPrefix = "COM";

}  // namespace ini
