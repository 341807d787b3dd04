// The string table and the product's name and version as the windows show them.
// Texts are UTF-8.
#pragma once

#include <string_view>

namespace resources {

inline constexpr std::string_view kProductTitle = "Morven 机芯调试控制台";
// Follows the product title in the About box.
inline constexpr std::string_view kVersionSuffix = "，1.3 版";

// The string with that id; empty when there is none.
std::string_view LoadString(int id);

}  // namespace resources
