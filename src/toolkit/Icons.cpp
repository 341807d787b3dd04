/*
 * Looks an XPM image up by resource id and wraps it in a QIcon.
 */
#include "toolkit/Icons.h"

#include <QPixmap>

#include "resources/Icons.h"

namespace toolkit {

QIcon LoadIcon(int id)
{
    const char* const* xpm = resources::FindIconXpm(id);
    return xpm ? QIcon(QPixmap(xpm)) : QIcon();
}

}  // namespace toolkit
