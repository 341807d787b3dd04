// An off-screen drawing surface for one paint: everything is drawn into a pixmap of the
// rectangle and copied to the target in one block when the surface goes, so nothing flickers.
#pragma once

#include <QPainter>
#include <QPixmap>
#include <QRect>

class CMyMemDC : public QPainter {
public:
    // Starts drawing over `rect` in the target's coordinates (over the target's clip box, or
    // its whole device, when `rect` is null), filled with the target's background colour.
    explicit CMyMemDC(QPainter* target, const QRect& rect = QRect());
    // Copies the rectangle to the target at the same place.
    ~CMyMemDC();
    CMyMemDC(const CMyMemDC&) = delete;
    CMyMemDC& operator=(const CMyMemDC&) = delete;

private:
    QPainter* m_pDC;
    QRect m_rect;
    QPixmap m_bitmap;
};
