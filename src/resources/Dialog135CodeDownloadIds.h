// Control ids of the code download page (dialog 135), each named once for the
// template, the page and the tests.
#pragma once

namespace resources::code_download {

inline constexpr int kLinkGroup = 1060;
inline constexpr int kBaudLabel = 1062;
inline constexpr int kBaudList = 1061;
inline constexpr int kParityLabel = 1063;
inline constexpr int kParityList = 1064;
inline constexpr int kAutoBaudCheck = 1065;
inline constexpr int kDownloadToMemoryButton = 1072;
inline constexpr int kDownloadToFlashButton = 1079;
inline constexpr int kProgressBar = 1108;
inline constexpr int kSendLabel = 1075;
inline constexpr int kSendBox = 1076;
inline constexpr int kSendHexCheck = 1077;
inline constexpr int kSendButton = 1078;
inline constexpr int kReceiveCheck = 1110;
inline constexpr int kReceiveHexCheck = 1074;
inline constexpr int kClearButton = 1111;
inline constexpr int kReceiveBox = 1071;

// Ours, added where the template leaves room.
inline constexpr int kStopButton = 1080;  // ends a download at its next block

}  // namespace resources::code_download
