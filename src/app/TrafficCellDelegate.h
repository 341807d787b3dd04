// Draws the traffic monitor's cells: each on one line, cut at the cell's edge. While rows
// pour in, every paint shows new rows, so nothing laid out for one paint serves the next:
// a text of characters that need no shaping goes straight from a table of the font's glyphs,
// only as far as the cell shows it, each character in its own form as a terminal draws it
// (no ligatures, no forms a script gives it); any other text is laid out by Qt.
#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QStyledItemDelegate>
#include <array>

class CTrafficCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Glyph {
        quint32 index = 0;  // 0: the font has none, or the character needs laying out
        qreal advance = 0;
        bool known = false;
    };
    // The Latin characters, the bulk of every row, are found without hashing.
    static constexpr char16_t kLatinEnd = 0x300;

    // Draws `text` from the glyph table, or returns false when one of its characters is not
    // in it; `rect` is the cell less its margins.
    bool DrawFromTable(QPainter* painter, const QFont& font, const QString& text, const QRectF& rect,
                       Qt::Alignment alignment) const;
    const Glyph& GlyphOf(char16_t c) const;
    Glyph Look(char16_t c) const;
    void UseFont(const QFont& font) const;

    mutable QFont m_font;
    mutable bool m_fontKnown = false;
    mutable QRawFont m_raw;
    mutable qreal m_ascent = 0;
    mutable qreal m_height = 0;
    mutable std::array<Glyph, kLatinEnd> m_latin{};
    mutable QHash<char16_t, Glyph> m_others;
    // Kept between cells, so a paint allocates nothing once they have grown.
    mutable QList<quint32> m_indexes;
    mutable QList<QPointF> m_positions;
};
