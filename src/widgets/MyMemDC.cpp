/*
 * Callers paint in the target's own coordinates while the pixels land in a pixmap. The constructor
 * settles the area, sizes the pixmap and opens the painter on it; the destructor closes the
 * painter and copies the pixmap back, so the target must outlive this object.
 */
#include "widgets/MyMemDC.h"

#include <QPaintDevice>

namespace {

QRect TargetArea(QPainter* target, const QRect& rect)
{
    if (!rect.isNull())
        return rect;
    if (target->hasClipping())
        return target->clipBoundingRect().toAlignedRect();
    const QPaintDevice* device = target->device();
    return QRect(0, 0, device->width(), device->height());
}

}  // namespace

CMyMemDC::CMyMemDC(QPainter* target, const QRect& rect) : m_pDC(target), m_rect(TargetArea(target, rect))
{
    // At ratio 2 an area of 100 by 50 gets 200 by 100 device pixels.
    const qreal ratio = target->device()->devicePixelRatioF();
    // A surface of at least one pixel, so an empty rectangle still gives an active painter.
    m_bitmap = QPixmap(m_rect.size().expandedTo(QSize(1, 1)) * ratio);
    m_bitmap.setDevicePixelRatio(ratio);
    begin(&m_bitmap);
    setFont(target->font());
    setBackground(target->background());
    translate(-m_rect.topLeft());
    fillRect(m_rect, target->background());
}

CMyMemDC::~CMyMemDC()
{
    // Members are destroyed before the QPainter base, so the painter must be ended while its
    // pixmap still exists.
    end();
    if (!m_rect.isEmpty())
        m_pDC->drawPixmap(m_rect.topLeft(), m_bitmap);
}
