/*
 * Walks up the page's parent chain and returns the first ancestor that a cast shows to be an
 * IConsole.
 */
#include "pages/ConsoleOf.h"

#include <QWidget>
#include <stdexcept>

#include "camera/Console.h"

IConsole& ConsoleOf(const QWidget& page)
{
    for (QWidget* w = page.parentWidget(); w; w = w->parentWidget())
        if (auto* console = dynamic_cast<IConsole*>(w))
            return *console;
    throw std::logic_error("page is not hosted by a console window");
}
