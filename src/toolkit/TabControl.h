// A tab control: a row of tabs over a framed area in which the owner places its pages.
// It only reports the selection; showing the page that goes with a tab is the owner's job.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

class QTabBar;

namespace toolkit {

class TabControl : public QWidget {
    Q_OBJECT

public:
    explicit TabControl(QWidget* parent = nullptr);
    ~TabControl() override;

    // Inserts a tab (text only) and returns its index. Reports no selection change.
    int InsertItem(int index, const std::string& title);
    int ItemCount() const;
    std::string ItemText(int index) const;

    // The selected tab, -1 when there is none.
    int CurrentSelection() const;
    // Selects a tab without reporting a selection change, as a program's own choice.
    void SetCurrentSelection(int index);
    // The tab the keyboard is on: with a single selection, the selected one.
    int FocusedItem() const;

    // The tab's rectangle in this control's coordinates (right and bottom exclusive).
    QRect ItemRect(int index) const;

    // Called when the user changes the selection: a click on a tab, the arrow keys on the
    // focused tab row, Ctrl+Tab / Ctrl+Shift+Tab or Ctrl+PgDown / Ctrl+PgUp anywhere in the window.
    // The dialog that holds the control installs this for OnSelectionChanged.
    void SetSelectionChangedHandler(std::function<void()> handler);

    QTabBar& Bar() const { return *m_bar; }

protected:
    // A left press on the tab row, after the row has handled it (a click on a tab has
    // already changed the selection and reported it). Runs inside the action guard.
    virtual void OnLeftButtonDown() {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Row;

    void Step(int delta);
    void LayoutRow();

    QTabBar* m_bar = nullptr;
    std::function<void()> m_selectionChanged;
    bool m_quiet = false;  // set while the program itself changes the selection
};

}  // namespace toolkit
