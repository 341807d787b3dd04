/*
 * Registration fills one shared map, and creation looks names up in it. The map has no lock, so
 * use it from one thread.
 */
#include "toolkit/CustomControls.h"

#include <QFrame>
#include <map>

namespace toolkit {
namespace {

std::map<std::string, CustomControlFactory, std::less<>>& Registry()
{
    // Built at first use, so registering also works during the static initialisation of other
    // units.
    static std::map<std::string, CustomControlFactory, std::less<>> registry;
    return registry;
}

}  // namespace

void RegisterCustomControl(std::string className, CustomControlFactory factory)
{
    Registry()[std::move(className)] = std::move(factory);
}

bool IsCustomControlRegistered(std::string_view className) { return Registry().contains(className); }

QWidget* CreateCustomControl(std::string_view className, QWidget* parent)
{
    // An empty factory, or one that returns null, also leads to the placeholder.
    if (auto it = Registry().find(className); it != Registry().end() && it->second)
        if (QWidget* widget = it->second(parent))
            return widget;
    auto* placeholder = new QFrame(parent);
    placeholder->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    return placeholder;
}

}  // namespace toolkit
