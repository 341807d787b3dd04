#include "app/TrafficCellDelegate.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Characters drawn one glyph each, side by side, with no shaping, reordering or marks to
// place: Latin, the CJK ideographs and their punctuation, full-width forms.
bool StandsAlone(char16_t c)
{
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c < 0x300 && c != 0xAD) || (c >= 0x3000 && c < 0x302A) ||
           (c >= 0x3030 && c < 0x3040) || (c >= 0x3400 && c < 0x4DC0) || (c >= 0x4E00 && c < 0xA000) ||
           (c >= 0xFF01 && c < 0xFF5F);
}

}  // namespace

void CTrafficCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const QWidget* view = cell.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, view);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QRect text = cell.rect.adjusted(margin, 0, -margin, 0);
    painter->save();
    painter->setClipRect(cell.rect);
    painter->setFont(cell.font);
    painter->setPen(
        cell.palette.color(cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    if (!DrawFromTable(painter, cell.font, cell.text, text, cell.displayAlignment)) {
        // No more of it than could fit: the rest would be laid out only to be cut off.
        const int narrowest = std::max(1, cell.fontMetrics.horizontalAdvance(QLatin1Char(' ')));
        painter->drawText(text, static_cast<int>(cell.displayAlignment) | Qt::TextSingleLine,
                          cell.text.left(text.width() / narrowest + 1));
    }
    painter->restore();
}

bool CTrafficCellDelegate::DrawFromTable(QPainter* painter, const QFont& font, const QString& text, const QRectF& rect,
                                         Qt::Alignment alignment) const
{
    if (!(alignment & Qt::AlignVCenter))
        return false;
    if (!m_fontKnown || font != m_font)
        UseFont(font);
    if (!m_raw.isValid())
        return false;
    // Text that is not left-aligned is measured whole; other text only as far as the cell shows it.
    const bool whole = (alignment & (Qt::AlignRight | Qt::AlignHCenter)) != 0;
    m_indexes.clear();
    m_positions.clear();
    qreal x = 0;
    for (const QChar c : text) {
        if (!whole && x >= rect.width())
            break;
        const Glyph& glyph = GlyphOf(c.unicode());
        if (glyph.index == 0)
            return false;
        m_indexes.append(glyph.index);
        m_positions.append(QPointF(x, 0));
        x += glyph.advance;
    }
    if (m_indexes.isEmpty())
        return true;
    // Cut at the margins when it does not fit, as Qt cuts a text laid out in a rectangle.
    if (x > rect.width())
        painter->setClipRect(rect, Qt::IntersectClip);
    const qreal left = alignment & Qt::AlignRight     ? rect.left() + rect.width() - x
                       : alignment & Qt::AlignHCenter ? rect.left() + (rect.width() - x) / 2
                                                      : rect.left();
    QGlyphRun run;
    run.setRawFont(m_raw);
    run.setGlyphIndexes(m_indexes);
    run.setPositions(m_positions);
    painter->drawGlyphRun(QPointF(left, rect.top() + (rect.height() - m_height) / 2 + m_ascent), run);
    return true;
}

const CTrafficCellDelegate::Glyph& CTrafficCellDelegate::GlyphOf(char16_t c) const
{
    if (c < kLatinEnd) {
        Glyph& glyph = m_latin[c];
        if (!glyph.known)
            glyph = Look(c);
        return glyph;
    }
    auto found = m_others.find(c);
    if (found == m_others.end())
        found = m_others.insert(c, Look(c));
    return *found;
}

CTrafficCellDelegate::Glyph CTrafficCellDelegate::Look(char16_t c) const
{
    Glyph glyph;
    glyph.known = true;
    if (!StandsAlone(c))
        return glyph;
    const QList<quint32> index = m_raw.glyphIndexesForString(QString(QChar(c)));
    if (index.size() == 1 && index[0] != 0) {
        glyph.index = index[0];
        // In the layout's 64ths of a pixel, so that sums place glyphs where a layout does.
        glyph.advance = std::round(m_raw.advancesForGlyphIndexes(index).value(0).x() * 64) / 64;
    }
    return glyph;
}

void CTrafficCellDelegate::UseFont(const QFont& font) const
{
    m_font = font;
    m_fontKnown = true;
    m_raw = QRawFont::fromFont(font);
    const QFontMetricsF metrics(font);
    m_ascent = metrics.ascent();
    m_height = metrics.ascent() + metrics.descent();
    m_latin.fill(Glyph{});
    m_others.clear();
}
