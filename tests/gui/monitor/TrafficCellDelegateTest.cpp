// The monitor's cells drawn from the glyph table look as Qt lays their texts out: the same
// glyphs in the same places, cut at the same edge. (Digits among Latin letters are left out:
// a layout may give them the font's Latin forms, the table draws their own.)
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>

#include "app/TrafficCellDelegate.h"
#include "toolkit/DialogFont.h"

namespace {

struct Cell {
    const char* name;
    const char16_t* text;
    Qt::Alignment alignment;
    int width;
};

class TrafficCellDelegateTest : public testing::TestWithParam<Cell> {
protected:
    static constexpr int kHeight = 20;

    TrafficCellDelegateTest()
    {
        QFont font = toolkit::DialogFont(9);
        font.setKerning(false);  // as the monitor's table has it
        m_view.setFont(font);
        m_model.appendRow(new QStandardItem);
    }

    QImage Blank() const
    {
        QImage image(GetParam().width, kHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }

    QImage ByDelegate()
    {
        const Cell& cell = GetParam();
        QStandardItem& item = *m_model.item(0);
        item.setText(QString::fromUtf16(cell.text));
        item.setTextAlignment(cell.alignment | Qt::AlignVCenter);
        QStyleOptionViewItem option;
        option.initFrom(&m_view);
        option.widget = &m_view;
        option.font = m_view.font();
        option.fontMetrics = QFontMetrics(option.font);
        option.rect = QRect(0, 0, cell.width, kHeight);
        QImage image = Blank();
        QPainter painter(&image);
        m_delegate.paint(&painter, option, m_model.index(0, 0));
        return image;
    }

    // The text laid out whole by Qt, inside the margins the item views keep.
    QImage ByLayout()
    {
        const Cell& cell = GetParam();
        const int margin = m_view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &m_view) + 1;
        const QRect rect(0, 0, cell.width, kHeight);
        QImage image = Blank();
        QPainter painter(&image);
        painter.setClipRect(rect);
        painter.setFont(m_view.font());
        painter.setPen(m_view.palette().color(QPalette::Text));
        painter.drawText(rect.adjusted(margin, 0, -margin, 0),
                         static_cast<int>(cell.alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                         QString::fromUtf16(cell.text));
        return image;
    }

    QTableView m_view;
    QStandardItemModel m_model;
    CTrafficCellDelegate m_delegate;
};

TEST_P(TrafficCellDelegateTest, DrawsTheTextAsQtLaysItOut)
{
    const QImage drawn = ByDelegate();
    const QImage laidOut = ByLayout();
    int differing = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            differing += drawn.pixel(x, y) != laidOut.pixel(x, y);
    EXPECT_EQ(differing, 0) << "of " << drawn.width() * drawn.height() << " pixels";
}

const Cell kCells[] = {
    {"TimeRightAligned", u"7059.276", Qt::AlignRight, 90},
    {"Clock", u"20:43:36.642", Qt::AlignLeft, 95},
    {"Chinese", u"原始数据", Qt::AlignLeft, 80},
    {"ChineseAndLatin", u"文本=\"G_.../O..q..%F....FxB..%..R@x=.@\"", Qt::AlignLeft, 420},
    {"HexCutMidGlyph", u"47 58 98 85 16 20 40 03 82 71 66 00 21 50 11 80", Qt::AlignLeft, 97},
    {"CutToNothingButAGlyph", u"WWWWWWWW", Qt::AlignLeft, 9},
    {"RightAlignedWiderThanTheCell", u"20:43:36.642 20:43:36.642", Qt::AlignRight, 60},
    {"Centred", u"接收", Qt::AlignHCenter, 45},
    {"Empty", u"", Qt::AlignLeft, 45},
    // Laid out by Qt: right-to-left, marks, joiners, controls, characters beyond the plane.
    {"RightToLeft", u"مرحبا بالعالم", Qt::AlignLeft, 130},
    {"CombiningMark", u"cafe\u0301 e\u0300", Qt::AlignLeft, 130},
    {"Joiner", u"a\u200Db", Qt::AlignLeft, 130},
    {"Tab", u"a\tb", Qt::AlignLeft, 130},
    {"BeyondThePlane", u"x\U0001F600y", Qt::AlignLeft, 130},
};

INSTANTIATE_TEST_SUITE_P(Cells, TrafficCellDelegateTest, testing::ValuesIn(kCells),
                         [](const testing::TestParamInfo<Cell>& info) { return std::string(info.param.name); });

}  // namespace
