/*
 * Hosts a tab row along the top of the widget and paints a tab-widget frame in the space below it.
 * Selection changes leave the row as currentChanged and reach the owner's handler through
 * RunGuarded, unless m_quiet marks them as the program's own. A left press also goes to
 * OnLeftButtonDown, after the row has dealt with it.
 */
#include "toolkit/TabControl.h"

#include <QKeySequence>
#include <QMouseEvent>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>

#include "toolkit/ActionGuard.h"

namespace toolkit {

// The tab row tells its owner about a left press once the row has changed the selection.
class TabControl::Row final : public QTabBar {
public:
    explicit Row(TabControl* owner) : QTabBar(owner), m_owner(owner) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        QTabBar::mousePressEvent(event);
        if (event->button() == Qt::LeftButton)
            RunGuarded([this] { m_owner->OnLeftButtonDown(); });
    }

private:
    TabControl* m_owner;
};

TabControl::TabControl(QWidget* parent) : QWidget(parent), m_bar(new Row(this))
{
    m_bar->setDrawBase(false);
    m_bar->setUsesScrollButtons(true);
    connect(m_bar, &QTabBar::currentChanged, this, [this](int) {
        if (!m_quiet && m_selectionChanged)
            RunGuarded(m_selectionChanged);
    });
    const auto addShortcut = [this](QKeySequence keys, int delta) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, delta] { Step(delta); });
    };
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    // Qt reports Tab with Shift held as Key_Backtab, so the backward shortcut is bound to that
    // key.
    addShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1);
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);
    LayoutRow();
}

TabControl::~TabControl() = default;

int TabControl::InsertItem(int index, const std::string& title)
{
    // The first tab inserted into an empty row becomes current and raises currentChanged, which
    // must not pass for a user's choice.
    m_quiet = true;
    const int at = m_bar->insertTab(index, QString::fromStdString(title));
    m_quiet = false;
    LayoutRow();
    return at;
}

int TabControl::ItemCount() const { return m_bar->count(); }

std::string TabControl::ItemText(int index) const { return m_bar->tabText(index).toStdString(); }

int TabControl::CurrentSelection() const { return m_bar->currentIndex(); }

void TabControl::SetCurrentSelection(int index)
{
    m_quiet = true;
    m_bar->setCurrentIndex(index);
    m_quiet = false;
}

int TabControl::FocusedItem() const { return m_bar->currentIndex(); }

// tabRect is relative to the row, so the row's position is added.
QRect TabControl::ItemRect(int index) const { return m_bar->tabRect(index).translated(m_bar->pos()); }

void TabControl::SetSelectionChangedHandler(std::function<void()> handler) { m_selectionChanged = std::move(handler); }

// Leaves m_quiet alone, so a shortcut reports its change just as a click does.
void TabControl::Step(int delta)
{
    const int count = m_bar->count();
    // Wraps at both ends. The inner sum keeps the remainder from going negative: with 3 tabs, -1
    // from tab 0 gives -1 % 3 = -1, then 2, the last tab.
    if (count > 0)
        m_bar->setCurrentIndex(((m_bar->currentIndex() + delta) % count + count) % count);
}

void TabControl::LayoutRow()
{
    m_bar->setGeometry(0, 0, width(), m_bar->sizeHint().height());
    update();
}

void TabControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutRow();
}

void TabControl::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    // The frame starts under the row, raised by the style's overlap so the selected tab joins it:
    // a row 30 high with an overlap of 2 puts the top at 28.
    const int top = m_bar->geometry().bottom() + 1 - overlap;
    frame.rect = QRect(0, top, width(), height() - top);
    frame.tabBarSize = m_bar->sizeHint();
    frame.shape = QTabBar::RoundedNorth;
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
}

}  // namespace toolkit
