#include "app/AboutDlg.h"

#include <QLabel>

#include "resources/ResourceIds.h"
#include "settings/SettingsFile.h"
#include "toolkit/Icons.h"

namespace {

// The line's place under the template's controls, in dialog units; the box grows by its height.
constexpr int kTemplateHeight = 62;
constexpr int kLineHeight = 20;

}  // namespace

CAboutDlg::CAboutDlg() : Dialog(resources::kAboutDialog) {}

void CAboutDlg::OnInitDialog()
{
    setWindowIcon(toolkit::LoadIcon(resources::kAppIcon));
    // The file follows the working folder, which the desktop menu chooses: say which one it is.
    const std::string text = "设置文件：" + SettingsFilePath();
    if (auto* label = qobject_cast<QLabel*>(AddControl({kSettingsFileLabel, resources::ControlKind::Label, text, 14,
                                                        kTemplateHeight - 2, 149, kLineHeight - 2}))) {
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    resize(width(), height() + DialogToPixels(0, 0, 0, kLineHeight).height());
}
