// How a page reaches the console window it is hosted in (page, tab sheet, console): the
// nearest enclosing widget that implements IConsole.
#pragma once

class IConsole;
class QWidget;

// Throws std::logic_error when the page sits in no console.
IConsole& ConsoleOf(const QWidget& page);
