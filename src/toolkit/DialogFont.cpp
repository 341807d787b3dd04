#include "toolkit/DialogFont.h"

#include <QFontMetrics>
#include <QStringList>
#include <cmath>

namespace toolkit {
namespace {

int Scale(int value, int numerator, int denominator)
{
    return static_cast<int>(std::lround(static_cast<double>(value) * numerator / denominator));
}

}  // namespace

QFont DialogFont(int pointSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSize(pointSize);
    return font;
}

DialogUnits BaseUnits(const QFont& font)
{
    // Windows derives its dialog base unit from the 52 letters the same way, so the
    // templates' proportions come out as they were drawn.
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

QRect MapDialogRect(const QRect& dialogUnits, DialogUnits base)
{
    return {Scale(dialogUnits.x(), base.cx, 4), Scale(dialogUnits.y(), base.cy, 8),
            Scale(dialogUnits.width(), base.cx, 4), Scale(dialogUnits.height(), base.cy, 8)};
}

}  // namespace toolkit
