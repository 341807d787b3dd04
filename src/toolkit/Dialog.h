// A window built from a dialog template: its controls sit where the template puts them (in
// dialog units of the template's font) and are reached by their template ids.
//
// A page or window derives from Dialog, names its template in the constructor, registers its
// handlers (constructor or OnInitDialog) and does its set-up in OnInitDialog; the control ids
// are named in the template's own header (resources/Dialog129CameraParamsIds.h here):
//
//   class CMyPage : public toolkit::Dialog {
//   public:
//       CMyPage() : Dialog(resources::kCameraParamsDialog) {
//           OnClicked(camera_params::kReadButton, [this] { OnRead(); });
//       }
//   protected:
//       void OnInitDialog() override { ComboAdd(camera_params::kModelList, "QM-21"); }
//   };
//
// Every handler, OnInitDialog, OnTimer and OnPointerButton runs inside the action guard
// (toolkit/ActionGuard.h): a CRuntimeException they raise ends the action with a message box.
// Texts are UTF-8. Helpers given an id the template does not have do nothing and read as
// empty, 0 or false.
#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "resources/DialogTemplate.h"
#include "toolkit/DialogFont.h"

class QButtonGroup;
class QEventLoop;
class QTimer;

namespace toolkit {

// How the left mouse button went down or up; see OnPointerButton.
enum class PointerAction { Press, DoubleClick, Release };
// How a key went down, repeated while held, or up; see PreTranslateHoldKey.
enum class KeyAction { Down, Repeat, Up };

class Dialog : public QWidget {
    Q_OBJECT

public:
    // The template is looked up when the window is created.
    explicit Dialog(int templateId);
    ~Dialog() override;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // --- creation -------------------------------------------------------------------------
    // Builds the window and its controls, then runs OnInitDialog. A child template becomes a
    // child widget of `parent` (shown or hidden by its owner); any other template a window
    // of its own, centred on `parent` when given, shown by show() or DoModal.
    void Create(QWidget* parent = nullptr);
    // The same from another template, as a tab sheet creates its pages.
    void Create(int templateId, QWidget* parent);
    // Creates the window if needed, shows it modally and returns the EndDialog result once
    // it has ended. Runs a nested event loop.
    int DoModal(QWidget* parent = nullptr);
    // Ends the dialog: hides it and makes DoModal return `result`.
    void EndDialog(int result);

    bool IsCreated() const { return m_created; }
    bool HasEnded() const { return m_ended; }
    int Result() const { return m_result; }
    int TemplateId() const { return m_templateId; }
    DialogUnits Units() const { return m_units; }

    // Before Create: the template's control `id` is `widget` (placed, captioned and styled
    // from the template) instead of a widget the toolkit makes. Use it for members such as
    // a tab sheet or a chart that the class owns by value.
    void BindControl(int id, QWidget* widget);
    // After Create: adds a control that the template does not have; returns it.
    QWidget* AddControl(const resources::ControlTemplate& control);

    // A rectangle in this dialog's units, in pixels.
    QRect DialogToPixels(int x, int y, int cx, int cy) const;

    // --- controls by id ---------------------------------------------------------------------
    QWidget* Control(int id) const;
    template <class T>
    T* ControlAs(int id) const
    {
        return dynamic_cast<T*>(Control(id));
    }
    // The id of one of this dialog's controls; resources::kStaticId for any other widget.
    int ControlId(const QWidget* widget) const;
    // The enabled, visible control of this dialog under a screen position (a child widget
    // of a control counts as the control); 0 when there is none or it is disabled.
    int ControlAtGlobal(const QPoint& globalPos) const;

    void Enable(int id, bool enabled = true);
    bool IsEnabled(int id) const;
    void Show(int id, bool shown = true);
    // Not hidden: shown as soon as the dialog is.
    bool IsShown(int id) const;

    // Caption of buttons, labels and group boxes; contents of edits; the selected entry's
    // text of a drop-down list (read only).
    void SetText(int id, const std::string& text);
    std::string Text(int id) const;
    void SetCaption(const std::string& caption);

    // Check boxes and radio buttons. Unchecking a radio button leaves its group without a
    // checked one, as the program asked.
    void SetCheck(int id, bool checked);
    bool IsChecked(int id) const;
    // Checks a radio button and unchecks the others of its group.
    void CheckRadio(int id);
    // The checked radio button of the group `anyIdOfGroup` belongs to; 0 when none is.
    int CheckedRadio(int anyIdOfGroup) const;

    // Drop-down lists. Adding entries keeps the selection as it was (none at first);
    // selecting -1 clears it. Indexes are 0-based; ComboSelection is -1 with no selection.
    void ComboReset(int id);
    int ComboAdd(int id, const std::string& text);
    int ComboInsert(int id, int index, const std::string& text);
    void ComboSelect(int id, int index);
    int ComboSelection(int id) const;
    int ComboCount(int id) const;
    std::string ComboText(int id, int index) const;

    // Progress bars: range 0..100, step 10 and position 0 until changed.
    void ProgressSetRange(int id, int lower, int upper);
    void ProgressSetPos(int id, int position);
    int ProgressPos(int id) const;
    void ProgressSetStep(int id, int step);
    // Advances by the step, wrapping to the lower end past the upper one.
    void ProgressStepIt(int id);

    // --- handlers ---------------------------------------------------------------------------
    // A click on a button; on a check box or radio button, after its check mark has changed.
    // Only the user's clicks (and click()) count, not SetCheck. A later registration for the
    // same id replaces the earlier one. Buttons kIdOk and kIdCancel without a handler run
    // OnOK and OnCancel.
    void OnClicked(int id, std::function<void()> handler);
    // The user picked another entry of a drop-down list or another tab of a tab control
    // (not ComboSelect or a program's own selection).
    void OnSelectionChanged(int id, std::function<void()> handler);
    // Any change of a check box's or radio button's check mark, SetCheck included.
    void OnCheckChanged(int id, std::function<void(bool checked)> handler);

    // --- timers -----------------------------------------------------------------------------
    // Starts (or restarts with the new period) timer `id`; each tick calls OnTimer(id).
    void SetTimer(int id, unsigned periodMs);
    void KillTimer(int id);
    bool HasTimer(int id) const;

protected:
    // After the controls exist: fill lists, set initial states, attach to the console.
    virtual void OnInitDialog() {}
    virtual void OnTimer(int /*id*/) {}
    // The left mouse button went down, down again as a double click, or up anywhere in this
    // dialog (also over a child page's controls), before the control under the pointer
    // handles it. `controlId` is ControlAtGlobal of the pointer: 0 over nothing, over a
    // disabled control or outside the dialog. A release goes to the dialog where the press
    // began, wherever the pointer is. Nothing is consumed: the button still shows its pressed
    // state. Press-and-hold buttons start on Press and stop on Release.
    virtual void OnPointerButton(PointerAction /*action*/, int /*controlId*/) {}
    // A key press on its way to the focused control inside this dialog; return true to
    // swallow it. Qt may ask again for the same press as it passes it up to the parents:
    // answer the same way each time.
    virtual bool PreTranslateKey(int /*qtKey*/, Qt::KeyboardModifiers /*modifiers*/) { return false; }
    // A key going down, repeating (auto-repeat, down or up) or up while `focus`, a widget inside
    // this dialog, has the keyboard, before PreTranslateKey; return true to swallow it. For keys
    // held to drive something. The innermost dialog is asked first; Qt may ask again for the
    // same event as it passes it up to the parents: answer the same way each time.
    virtual bool PreTranslateHoldKey(KeyAction /*action*/, int /*qtKey*/, QWidget* /*focus*/) { return false; }
    // Enter with no button focused, button kIdOk, and the default of OnClicked(kIdOk).
    virtual void OnOK();
    // Escape, the window's close box and button kIdCancel.
    virtual void OnCancel();

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class InputHook;
    enum class Event { Clicked, SelectionChanged };

    QWidget* Build(const resources::ControlTemplate& control);
    void Connect(int id, QWidget* widget);
    void Dispatch(Event event, int id);
    void DispatchCheck(int id, bool checked);
    QButtonGroup* RadioGroup(int id) const;
    void PlaceAsWindow(QWidget* parent, const resources::DialogTemplate& dialog);

    int m_templateId;
    bool m_created = false;
    bool m_ended = false;
    int m_result = 0;
    DialogUnits m_units;
    QEventLoop* m_modalLoop = nullptr;
    QWidget* m_defaultButton = nullptr;
    std::map<int, QWidget*> m_controls;
    std::unordered_map<const QWidget*, int> m_idOf;
    std::map<int, QWidget*> m_bound;
    std::map<int, QButtonGroup*> m_radioGroups;  // by group index; children of this widget
    int m_radioGroupIndex = 0;                   // of the control being built
    std::map<int, std::function<void()>> m_clickHandlers;
    std::map<int, std::function<void()>> m_selectionHandlers;
    std::map<int, std::function<void(bool)>> m_checkHandlers;
    std::map<int, std::unique_ptr<QTimer>> m_timers;
};

}  // namespace toolkit
