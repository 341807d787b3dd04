// The console's tab control: keeps a fixed table of pages (title, template, page), creates
// their windows inside itself and shows the page of the tab that was clicked.
#pragma once

#include <array>
#include <string_view>

#include "toolkit/Dialog.h"
#include "toolkit/TabControl.h"

class CTabSheet : public toolkit::TabControl {
public:
    static constexpr int kMaxPages = 16;

    CTabSheet() = default;

    // Appends a page (owned by the caller); false when the table is full.
    bool AddPage(std::string_view title, toolkit::Dialog* page, unsigned dialogId);
    // Creates every page's window from its template, adds its tab, shows page 0.
    void CreatePages();
    // Puts every page into the area under the tab row; shows page 0 and hides the others.
    void LayoutPages();

    int PageCount() const { return m_pageCount; }
    toolkit::Dialog* Page(int index) const;
    int CurrentPage() const { return m_currentPage; }

protected:
    void OnLeftButtonDown() override;

private:
    std::array<std::string_view, kMaxPages> m_titles{};
    std::array<unsigned, kMaxPages> m_dialogIds{};
    std::array<toolkit::Dialog*, kMaxPages> m_pages{};
    int m_pageCount = 0;
    int m_currentPage = 0;
};
