/*
 * Keeps parallel tables of titles, pages and template ids, where one index stands for a page and
 * its tab. AddPage fills them first, then CreatePages makes the windows and tabs, and from then on
 * a click swaps the visible page.
 */
#include "app/TabSheet.h"

#include <string>

bool CTabSheet::AddPage(std::string_view title, toolkit::Dialog* page, unsigned dialogId)
{
    if (m_pageCount == kMaxPages)
        return false;
    // Only a view is stored, so the title's characters must live at least until CreatePages copies
    // them.
    m_titles[m_pageCount] = title;
    m_pages[m_pageCount] = page;
    m_dialogIds[m_pageCount] = dialogId;
    ++m_pageCount;
    return true;
}

void CTabSheet::CreatePages()
{
    for (int i = 0; i < m_pageCount; ++i) {
        m_pages[i]->Create(static_cast<int>(m_dialogIds[i]), this);
        InsertItem(i, std::string(m_titles[i]));
    }
    for (int i = 0; i < m_pageCount; ++i)
        m_pages[i]->setVisible(i == 0);
    LayoutPages();
}

void CTabSheet::LayoutPages()
{
    const QRect item = ItemRect(0);
    const int itemBottom = item.y() + item.height();
    // With a tab at (2, 2), 20 high, in a 400 by 300 sheet, the page starts at (2, 23) and
    // measures 396 by 275.
    const QRect page(item.x(), itemBottom + 1, width() - item.x() - 2, height() - itemBottom - 3);
    for (int i = 0; i < m_pageCount; ++i) {
        m_pages[i]->setGeometry(page);
        m_pages[i]->raise();
        m_pages[i]->setVisible(i == 0);
    }
}

toolkit::Dialog* CTabSheet::Page(int index) const
{
    return index >= 0 && index < m_pageCount ? m_pages[index] : nullptr;
}

void CTabSheet::OnLeftButtonDown()
{
    const int focused = FocusedItem();
    if (focused == m_currentPage || focused < 0 || focused >= m_pageCount)
        return;
    m_pages[m_currentPage]->hide();
    m_currentPage = focused;
    m_pages[m_currentPage]->show();
}
