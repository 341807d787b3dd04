// The dialog font and the dialog units derived from it: a template's rectangles are in
// quarters of the font's average character width and eighths of its height.
#pragma once

#include <QFont>
#include <QRect>

namespace toolkit {

// The face every dialog uses at `pointSize`. Simplified Chinese faces come first: with a
// C locale fontconfig would otherwise pick the Japanese CJK face for Han characters.
QFont DialogFont(int pointSize);

struct DialogUnits {
    int cx = 0;  // average width of the Latin letters, in pixels
    int cy = 0;  // character height, in pixels
};

DialogUnits BaseUnits(const QFont& font);

// Lays out one character of every script of the Basic Multilingual Plane in `font`, so that
// the fallback faces a view of arbitrary text may need are loaded now and not while the
// first text pours in.
void LoadFallbackFaces(const QFont& font);

// A rectangle in dialog units converted to pixels (x · cx / 4, y · cy / 8, rounded).
QRect MapDialogRect(const QRect& dialogUnits, DialogUnits base);

}  // namespace toolkit
