// Dialog templates as plain tables: every control with its id, kind, text and rectangle in
// dialog units, so the toolkit can build each window exactly as it was laid out.
#pragma once

#include <span>
#include <string_view>

namespace resources {

// Controls that are never looked up carry this id.
inline constexpr int kStaticId = -1;

enum class ControlKind {
    GroupBox,
    Label,
    Icon,  // text holds the icon's resource id in decimal, e.g. "127"
    PushButton,
    DefPushButton,
    Edit,
    DropDownList,
    CheckBox,
    RadioButton,
    ProgressHorizontal,
    ProgressVertical,
    TabControl,
    Custom,  // className names the control class a factory is registered for
};

// Style flags of a control; combine with |.
enum ControlStyle : unsigned {
    kNoStyle = 0,
    kDisabled = 1u << 0,
    kHidden = 1u << 1,
    kChecked = 1u << 2,      // check box or radio button starts checked
    kMultiLine = 1u << 3,    // edit
    kReadOnly = 1u << 4,     // edit
    kVScroll = 1u << 5,      // edit or list: vertical scroll bar
    kUpperCase = 1u << 6,    // edit: typed letters become capitals
    kAutoHScroll = 1u << 7,  // edit: text scrolls sideways instead of stopping at the edge
    kGroup = 1u << 8,        // starts a group: radio buttons are exclusive up to the next group start
    kCentered = 1u << 9,     // label or edit: centred text
};

struct ControlTemplate {
    constexpr ControlTemplate() = default;
    constexpr ControlTemplate(int id_, ControlKind kind_, std::string_view text_, int x_, int y_, int cx_, int cy_,
                              unsigned style_ = kNoStyle, std::string_view className_ = {})
        : id(id_), kind(kind_), text(text_), x(x_), y(y_), cx(cx_), cy(cy_), style(style_), className(className_)
    {
    }

    int id = kStaticId;
    ControlKind kind = ControlKind::Label;
    std::string_view text;
    int x = 0;  // rectangle in dialog units
    int y = 0;
    int cx = 0;
    int cy = 0;
    unsigned style = kNoStyle;
    std::string_view className;  // Custom only
};

enum DialogStyle : unsigned {
    kChildDialog = 1u << 0,  // a page inside another window: no caption, no frame
    kCaption = 1u << 1,
    kSystemMenu = 1u << 2,  // a close box on the caption
    kResizable = 1u << 3,
    kMinimizeBox = 1u << 4,
};

struct DialogTemplate {
    int id = 0;
    std::string_view caption;
    int pointSize = 9;  // of the dialog font; all dialog units derive from it
    int cx = 0;         // client size in dialog units
    int cy = 0;
    unsigned style = kChildDialog;
    std::span<const ControlTemplate> controls;
};

// The template with that id, or nullptr.
const DialogTemplate* FindDialog(int id);

}  // namespace resources
