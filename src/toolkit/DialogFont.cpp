#include "toolkit/DialogFont.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>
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
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

void LoadFallbackFaces(const QFont& font)
{
    // The first assigned character of each run of 128: every block of the plane has one.
    QString sample;
    for (char32_t start = 0x80; start < 0x10000; start += 0x80) {
        for (char32_t c = start; c < start + 0x80; ++c) {
            const QChar ch(static_cast<char16_t>(c));
            if (ch.isSurrogate() || ch.category() == QChar::Other_NotAssigned ||
                ch.category() == QChar::Other_PrivateUse || ch.category() == QChar::Other_Control)
                continue;
            sample += ch;
            break;
        }
    }
    sample += QChar(0xFFFD);
    QTextLayout layout(sample, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    layout.glyphRuns();
}

QRect MapDialogRect(const QRect& dialogUnits, DialogUnits base)
{
    return {Scale(dialogUnits.x(), base.cx, 4), Scale(dialogUnits.y(), base.cy, 8),
            Scale(dialogUnits.width(), base.cx, 4), Scale(dialogUnits.height(), base.cy, 8)};
}

}  // namespace toolkit
