// The About box.
#include "resources/ResourceIds.h"
#include "resources/Strings.h"
#include "resources/Templates.h"

namespace resources::templates {
namespace {

using enum ControlKind;

constexpr std::string_view kAboutLine = "Morven 机芯调试控制台，1.3 版";
static_assert(kAboutLine.starts_with(kProductTitle) && kAboutLine.ends_with(kVersionSuffix) &&
              kAboutLine.size() == kProductTitle.size() + kVersionSuffix.size());

constexpr ControlTemplate kControls[] = {
    {kStaticId, Icon, "127", 14, 14, 21, 20},
    {kStaticId, Label, kAboutLine, 42, 14, 114, 8},
    {kIdOk, DefPushButton, "确定", 113, 41, 50, 14, kGroup},
};

}  // namespace

constinit const DialogTemplate kAbout = {kAboutDialog, "关于", 9, 170, 62, kCaption | kSystemMenu, kControls};

}  // namespace resources::templates
