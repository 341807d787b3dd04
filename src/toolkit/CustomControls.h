// The registry of custom control classes: a template control of kind Custom names a class
// ("CLineChartCtrl"), and the widget registered under that name is built in its place.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

namespace toolkit {

// Builds the widget as a child of `parent`; the dialog then places, names and shows it.
using CustomControlFactory = std::function<QWidget*(QWidget* parent)>;

// Registers (or replaces) the factory for `className`. Register before the dialogs that
// use the class are created, e.g. from main or a test's set-up.
void RegisterCustomControl(std::string className, CustomControlFactory factory);
bool IsCustomControlRegistered(std::string_view className);

// The registered widget, or a plain framed placeholder (a QFrame) for an unknown class.
QWidget* CreateCustomControl(std::string_view className, QWidget* parent);

}  // namespace toolkit
