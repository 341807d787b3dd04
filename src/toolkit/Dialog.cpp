/*
 * Builds dialogs from numbered templates out of Qt widgets and runs them, modal or modeless.
 * Create finds the template, derives pixel units from its font, then builds, places and wires each
 * control; only then does OnInitDialog run. From there callers address controls by id, through
 * lookup maps that Build fills. User input comes back along two paths: Qt signals go through
 * Dispatch to registered handlers, and a filter on the application shows keys and left button
 * events to the surrounding dialogs before the target widget gets them. Handlers and hooks run
 * inside RunGuarded, so an exception in one is reported and does not unwind into Qt. A modal run
 * waits in a nested event loop until EndDialog stores a result and leaves it.
 */
#include "toolkit/Dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QValidator>
#include <algorithm>
#include <stdexcept>

#include "resources/ResourceIds.h"
#include "toolkit/ActionGuard.h"
#include "toolkit/CustomControls.h"
#include "toolkit/Icons.h"
#include "toolkit/KeyState.h"
#include "toolkit/TabControl.h"

namespace toolkit {

using resources::ControlKind;
using resources::ControlTemplate;

namespace {

// Key of the dynamic property in which ProgressSetStep keeps a bar's step on the bar itself;
// ProgressStepIt takes 10 when it is absent.
const char* const kStepProperty = "morvenProgressStep";

// The length is passed along because a string_view need not end in a null character.
QString FromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Typed letters become capitals as they are typed, as an upper-case edit does.
class UpperCaseValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // Rewriting the input in place is what changes the text: the line edit takes back the
        // modified string. Nothing is ever refused.
        input = input.toUpper();
        return Acceptable;
    }
};

// The kinds whose one-line text ControlGeometry may widen.
bool IsTextControl(ControlKind kind)
{
    return kind == ControlKind::Label || kind == ControlKind::CheckBox || kind == ControlKind::RadioButton;
}

// A read-only edit sits on the dialog's own colour, as the platform the templates come from
// paints it; Qt's styles would paint it white, like one that takes typing.
void LookReadOnly(QWidget* edit)
{
    // Each colour group gets its own Window colour as Base, so the edit matches the dialog when
    // active, inactive or disabled alike.
    QPalette palette = edit->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Window));
    edit->setPalette(palette);
}

// The multi-line style bit picks the widget class; the other style bits mean something only within
// the branch that tests them.
QWidget* MakeEdit(const ControlTemplate& control, QWidget* parent)
{
    const bool readOnly = control.style & resources::kReadOnly;
    if (control.style & resources::kMultiLine) {
        auto* edit = new QPlainTextEdit(parent);
        edit->setReadOnly(readOnly);
        // With horizontal scrolling asked for, long lines run on past the edge; otherwise they
        // wrap at the widget's width.
        edit->setLineWrapMode((control.style & resources::kAutoHScroll) ? QPlainTextEdit::NoWrap
                                                                        : QPlainTextEdit::WidgetWidth);
        edit->setVerticalScrollBarPolicy((control.style & resources::kVScroll) ? Qt::ScrollBarAlwaysOn
                                                                               : Qt::ScrollBarAlwaysOff);
        edit->setPlainText(FromView(control.text));
        if (readOnly)
            LookReadOnly(edit);
        return edit;
    }
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(readOnly);
    if (control.style & resources::kCentered)
        edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // The edit is the validator's parent and deletes it.
    if (control.style & resources::kUpperCase)
        edit->setValidator(new UpperCaseValidator(edit));
    if (readOnly)
        LookReadOnly(edit);
    return edit;
}

// Only creates the widget and sets what depends on its kind. Position, check, enabled and hidden
// states, ids and signals are left to Build, which treats a bound widget and a new one alike from
// there on.
QWidget* MakeWidget(const ControlTemplate& control, QWidget* parent)
{
    const QString text = FromView(control.text);
    switch (control.kind) {
    case ControlKind::GroupBox: {
        auto* box = new QGroupBox(text, parent);
        // A frame drawn behind its neighbours that never takes their clicks.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        return box;
    }
    case ControlKind::Label: {
        auto* label = new QLabel(text, parent);
        label->setAlignment((control.style & resources::kCentered) ? Qt::AlignHCenter | Qt::AlignTop
                                                                   : Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case ControlKind::Icon: {
        auto* label = new QLabel(parent);
        // For an icon the template's text holds the resource number in digits; toInt gives 0 for
        // anything else.
        label->setPixmap(LoadIcon(text.toInt()).pixmap(32, 32));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        auto* button = new QPushButton(text, parent);
        // An auto-default button would claim Enter for itself when focused; keyPressEvent chooses
        // the button for Enter instead.
        button->setAutoDefault(false);
        button->setDefault(control.kind == ControlKind::DefPushButton);
        return button;
    }
    case ControlKind::Edit: return MakeEdit(control, parent);
    case ControlKind::DropDownList: return new QComboBox(parent);
    case ControlKind::CheckBox: return new QCheckBox(text, parent);
    case ControlKind::RadioButton: return new QRadioButton(text, parent);
    case ControlKind::ProgressHorizontal:
    case ControlKind::ProgressVertical: {
        auto* bar = new QProgressBar(parent);
        bar->setOrientation(control.kind == ControlKind::ProgressVertical ? Qt::Vertical : Qt::Horizontal);
        bar->setRange(0, 100);
        // A new QProgressBar holds a value one below its minimum. Setting 0 makes ProgressPos
        // report the real lower end and ProgressStepIt count from it.
        bar->setValue(0);
        bar->setTextVisible(false);
        return bar;
    }
    case ControlKind::TabControl: return new TabControl(parent);
    case ControlKind::Custom: return CreateCustomControl(control.className, parent);
    }
    // Reached only by a kind outside the cases above. Build uses the result without a null check,
    // so some widget has to come back.
    return new QWidget(parent);
}

// Template geometry in pixels, adjusted where Qt's widgets need it.
QRect ControlGeometry(const ControlTemplate& control, QWidget* widget, DialogUnits units)
{
    // Widening applies to text lower than two units.cy. With units.cy at 16, a label 20 pixels
    // high may grow to its size hint, while one 40 pixels high is taken as wrapped text and keeps
    // the template's width.
    QRect rect = MapDialogRect(QRect(control.x, control.y, control.cx, control.cy), units);
    if (control.kind == ControlKind::DropDownList) {
        // The template's height is that of the dropped list; the closed box is one line.
        rect.setHeight(widget->sizeHint().height());
    } else if (IsTextControl(control.kind) && rect.height() < 2 * units.cy) {
        // One line of text that our font sets a little wider than the template allowed:
        // grow to the right rather than cut the text off.
        rect.setWidth(std::max(rect.width(), widget->sizeHint().width()));
    }
    return rect;
}

void SetWidgetText(QWidget* widget, const QString& text)
{
    // QAbstractButton covers push buttons, check boxes and radio buttons in one test. A widget of
    // none of these classes, such as a combo box or progress bar, is left as it is.
    if (auto* button = dynamic_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* label = dynamic_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* box = dynamic_cast<QGroupBox*>(widget))
        box->setTitle(text);
    else if (auto* line = dynamic_cast<QLineEdit*>(widget))
        line->setText(text);
    else if (auto* plain = dynamic_cast<QPlainTextEdit*>(widget))
        plain->setPlainText(text);
}

}  // namespace

// The one application event filter that gives every dialog a look at key presses and left
// button events before the control they are aimed at (the dialog's pre-translation).
class InputHook final : public QObject {
public:
    static void EnsureInstalled()
    {
        // The hook belongs to the application object and dies with it, which clears this pointer,
        // so a later application object gets a new hook. Without the test every created dialog
        // would add another filter and each input would be handled several times.
        static QPointer<InputHook> hook;
        if (!hook && qApp) {
            hook = new InputHook(qApp);
            qApp->installEventFilter(hook);
        }
    }

protected:
    // Returning true stops an event before its receiver sees it. Keys can be stopped that way;
    // mouse events are only observed and go on to their widget.
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            // Qt also delivers keys to the native window object, which is no widget. Skipping it
            // avoids handling the key there as well, and makes the cast below valid.
            if (receiver->isWidgetType())
                return OnKey(static_cast<QWidget*>(receiver), static_cast<QKeyEvent*>(event));
            return false;
        case QEvent::KeyRelease:
            if (receiver->isWidgetType())
                return OnKeyRelease(static_cast<QWidget*>(receiver), static_cast<QKeyEvent*>(event));
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            if (receiver->isWidgetType())
                OnMouse(static_cast<QWidget*>(receiver), static_cast<QMouseEvent*>(event));
            return false;
        default: return false;
        }
    }

private:
    using QObject::QObject;

    // The dialogs from the focused control outwards, the innermost first, within its window.
    static std::vector<Dialog*> DialogsAround(QWidget* receiver)
    {
        std::vector<Dialog*> chain;
        for (QWidget* w = receiver; w; w = w->parentWidget()) {
            if (auto* dialog = dynamic_cast<Dialog*>(w))
                chain.push_back(dialog);
            // Tested after the push, so a dialog that is itself the window still joins the chain,
            // while the dialog that owns that window does not.
            if (w->isWindow())
                break;
        }
        return chain;
    }

    static bool OnHoldKey(QWidget* receiver, QKeyEvent* event, bool down)
    {
        // A release while the key is still held is a repeat that Qt could not tell as one.
        const bool repeat = event->isAutoRepeat() || (!down && PhysicalKeyState(*event) == KeyState::Down);
        // A held key may arrive as a press, then a release while the key is physically down, then
        // a press flagged as auto-repeat, then the real release: the hooks see Down, Repeat,
        // Repeat, Up.
        const KeyAction action = repeat ? KeyAction::Repeat : down ? KeyAction::Down : KeyAction::Up;
        for (Dialog* dialog : DialogsAround(receiver)) {
            // Stays false if the hook throws, so a failing hook does not eat the key and the next
            // dialog outwards is asked.
            bool swallow = false;
            RunGuarded([&] { swallow = dialog->PreTranslateHoldKey(action, event->key(), receiver); });
            if (swallow)
                return true;
        }
        return false;
    }

    // Releases reach only the hold-key hook; PreTranslateKey is called for presses alone.
    static bool OnKeyRelease(QWidget* receiver, QKeyEvent* event) { return OnHoldKey(receiver, event, false); }

    static bool OnKey(QWidget* receiver, QKeyEvent* event)
    {
        // The hold-key hooks of the whole chain come first. If one swallows the press, no dialog
        // gets PreTranslateKey for it.
        if (OnHoldKey(receiver, event, true))
            return true;
        // Innermost dialog first: a page can swallow a key before the window around it is asked.
        for (QWidget* w = receiver; w; w = w->parentWidget()) {
            if (auto* dialog = dynamic_cast<Dialog*>(w)) {
                bool swallow = false;
                RunGuarded([&] { swallow = dialog->PreTranslateKey(event->key(), event->modifiers()); });
                if (swallow)
                    return true;
            }
            if (w->isWindow())
                break;
        }
        return false;
    }

    void OnMouse(QWidget* receiver, QMouseEvent* event)
    {
        if (event->button() != Qt::LeftButton)
            return;
        // Qt hands an ignored mouse event on to the parents as copies with the same type,
        // time stamp and screen position: only the first delivery is new input.
        const QPointF global = event->globalPosition();
        // Say a label ignores a press and Qt passes it to the page around it: type, time stamp and
        // position match, and the page is an ancestor of the label, so it is skipped. The
        // remembered receiver stays the label, so copies to further ancestors are recognised too.
        // If that receiver has been destroyed, the event counts as new.
        if (m_lastReceiver && event->type() == m_lastType && event->timestamp() == m_lastTimestamp &&
            global == m_lastGlobal && receiver->isAncestorOf(m_lastReceiver.data()))
            return;
        m_lastReceiver = receiver;
        m_lastType = event->type();
        m_lastTimestamp = event->timestamp();
        m_lastGlobal = global;

        const PointerAction action = event->type() == QEvent::MouseButtonPress      ? PointerAction::Press
                                     : event->type() == QEvent::MouseButtonDblClick ? PointerAction::DoubleClick
                                                                                    : PointerAction::Release;
        // The chain is collected before any hook runs, because a hook may destroy widgets the walk
        // would still have to climb through. The QPointers turn null for dialogs deleted
        // meanwhile.
        std::vector<QPointer<Dialog>> chain;
        for (QWidget* w = receiver; w; w = w->parentWidget()) {
            if (auto* dialog = dynamic_cast<Dialog*>(w))
                chain.emplace_back(dialog);
            if (w->isWindow())
                break;
        }
        for (const QPointer<Dialog>& dialog : chain) {
            if (!dialog)
                continue;  // an earlier hook closed it
            // Looked up for each dialog in turn, since ids belong to one dialog: the same point
            // can be a control of a page and a different control of the window around it. It is 0
            // over no enabled control.
            const int id = dialog->ControlAtGlobal(global.toPoint());
            RunGuarded([&] { dialog->OnPointerButton(action, id); });
        }
    }

    // The last delivery taken as new input, kept so that OnMouse can tell forwarded copies from
    // it.
    QPointer<QWidget> m_lastReceiver;
    QEvent::Type m_lastType = QEvent::None;
    quint64 m_lastTimestamp = 0;
    QPointF m_lastGlobal;
};

// Only notes the template; no control exists until Create, so the accessors find nothing before
// that.
Dialog::Dialog(int templateId) : m_templateId(templateId) {}

Dialog::~Dialog() = default;

void Dialog::Create(QWidget* parent) { Create(m_templateId, parent); }

void Dialog::Create(int templateId, QWidget* parent)
{
    // A dialog is built once. Later calls change nothing, even with another template or parent.
    if (m_created)
        return;
    // Looked up before any state changes, so after the exception the dialog is still not created
    // and Create can be called again.
    const resources::DialogTemplate* dialog = resources::FindDialog(templateId);
    if (!dialog)
        throw std::invalid_argument("no dialog template " + std::to_string(templateId));
    m_templateId = templateId;
    InputHook::EnsureInstalled();

    // The order matters: the units come from the font, and both the window size and every
    // control's geometry are computed from the units.
    const QFont font = DialogFont(dialog->pointSize);
    setFont(font);
    m_units = BaseUnits(font);
    if (dialog->style & resources::kChildDialog)
        setParent(parent, Qt::Widget);
    else
        PlaceAsWindow(parent, *dialog);

    m_radioGroupIndex = 0;
    for (const ControlTemplate& control : dialog->controls)
        Build(control);
    // Group boxes go to the back so the controls they frame stay visible and clickable.
    for (QObject* child : children())
        if (auto* box = dynamic_cast<QGroupBox*>(child))
            box->lower();

    // Set before OnInitDialog, so a Create call made from there returns at once. If OnInitDialog
    // throws, the error is reported and the dialog still counts as created.
    m_created = true;
    RunGuarded([this] { OnInitDialog(); });
}

void Dialog::PlaceAsWindow(QWidget* parent, const resources::DialogTemplate& dialog)
{
    // CustomizeWindowHint switches off the default set of title bar buttons, leaving those the
    // template's style bits add below.
    Qt::WindowFlags flags = (parent ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (dialog.style & resources::kSystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (dialog.style & resources::kMinimizeBox)
        flags |= Qt::WindowMinimizeButtonHint;
    if (dialog.style & resources::kResizable)
        flags |= Qt::WindowMaximizeButtonHint;
    setParent(parent, flags);
    setWindowTitle(FromView(dialog.caption));
    const QRect client = MapDialogRect(QRect(0, 0, dialog.cx, dialog.cy), m_units);
    if (dialog.style & resources::kResizable)
        resize(client.size());
    else
        setFixedSize(client.size());
    // Centres over the parent's window, else on the usable part of the screen. On a 1920x1080 area
    // at the origin QRect's centre is (959, 539), so a 400x300 client moves to (759, 389). With no
    // valid area the position is left alone.
    const QRect around =
        parent ? parent->window()->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
    if (around.isValid())
        move(around.center() - QPoint(client.width() / 2, client.height() / 2));
}

QWidget* Dialog::Build(const ControlTemplate& control)
{
    // A control with the group bit opens a new radio group and belongs to it, so the index rises
    // before the button is added. For radio buttons A (group bit), B and C (group bit), A and B
    // share one group and C starts the next.
    if (control.style & resources::kGroup)
        ++m_radioGroupIndex;
    QWidget* widget = nullptr;
    // A widget bound to this id is used in place of a new one. Reparenting makes the dialog its
    // owner, so Qt deletes it along with the dialog. A null binding falls through to MakeWidget.
    if (auto it = m_bound.find(control.id); it != m_bound.end() && it->second) {
        widget = it->second;
        widget->setParent(this);
        SetWidgetText(widget, FromView(control.text));
    } else {
        widget = MakeWidget(control, this);
    }
    // Comes after the text is set, because ControlGeometry may ask the widget for its size hint.
    widget->setGeometry(ControlGeometry(control, widget, m_units));
    if (control.kind == ControlKind::Custom)
        widget->setObjectName(FromView(control.text));

    if (auto* radio = dynamic_cast<QRadioButton*>(widget)) {
        // A reference into the map, so a group created here is stored for the buttons that follow.
        // Without button groups, Qt would make all radio buttons of the dialog exclude each other.
        QButtonGroup*& group = m_radioGroups[m_radioGroupIndex];
        if (!group)
            group = new QButtonGroup(this);
        group->addButton(radio);
    }
    // Done before Connect, so the template's initial check mark does not reach a handler set with
    // OnCheckChanged.
    if (control.style & resources::kChecked)
        if (auto* button = dynamic_cast<QAbstractButton*>(widget); button && button->isCheckable())
            button->setChecked(true);
    if (control.style & resources::kDisabled)
        widget->setEnabled(false);
    // An explicit hide lasts: showing the dialog later does not bring this control up.
    if (control.style & resources::kHidden)
        widget->hide();
    if (control.kind == ControlKind::DefPushButton)
        m_defaultButton = widget;

    // Controls with the static id are never entered in the maps, so they cannot be addressed and
    // raise no events. Should another id occur twice, the later widget is the one Control returns.
    if (control.id != resources::kStaticId) {
        m_controls[control.id] = widget;
        m_idOf[widget] = control.id;
        Connect(control.id, widget);
    }
    return widget;
}

QWidget* Dialog::AddControl(const ControlTemplate& control)
{
    // Putting the index back keeps a control added with the group bit from drawing later radio
    // buttons without that bit out of the template's last group.
    const int savedGroup = m_radioGroupIndex;
    QWidget* widget = Build(control);
    m_radioGroupIndex = savedGroup;
    // Qt leaves a child added to an already visible parent hidden until it is shown.
    if (!(control.style & resources::kHidden))
        widget->show();
    return widget;
}

// Has to come before the control is built: Build is the only reader of this map.
void Dialog::BindControl(int id, QWidget* widget) { m_bound[id] = widget; }

void Dialog::Connect(int id, QWidget* widget)
{
    if (auto* button = dynamic_cast<QAbstractButton*>(widget)) {
        // Clicked comes from the user or from click(), while toggled also follows SetCheck and the
        // radio button that loses its mark. On a click that changes a check box, toggled comes
        // first, so the check handler runs before the click handler.
        connect(button, &QAbstractButton::clicked, this, [this, id] { Dispatch(Event::Clicked, id); });
        connect(button, &QAbstractButton::toggled, this, [this, id](bool on) { DispatchCheck(id, on); });
    } else if (auto* combo = dynamic_cast<QComboBox*>(widget)) {
        // The activated signal fires only for a choice by the user, even of the same entry again,
        // so ComboSelect does not call the handler.
        connect(combo, &QComboBox::activated, this, [this, id] { Dispatch(Event::SelectionChanged, id); });
    } else if (auto* tabs = dynamic_cast<TabControl*>(widget)) {
        tabs->SetSelectionChangedHandler([this, id] { Dispatch(Event::SelectionChanged, id); });
    }
}

void Dialog::Dispatch(Event event, int id)
{
    // A registered handler replaces the built-in OK and Cancel behaviour: with one set for kIdOk,
    // a click runs it instead of OnOK, and the dialog ends only if the handler ends it. An empty
    // function counts as no handler.
    auto& handlers = event == Event::Clicked ? m_clickHandlers : m_selectionHandlers;
    if (auto it = handlers.find(id); it != handlers.end() && it->second) {
        // A copy: the handler may replace its own registration.
        const std::function<void()> handler = it->second;
        RunGuarded(handler);
    } else if (event == Event::Clicked && id == resources::kIdOk) {
        RunGuarded([this] { OnOK(); });
    } else if (event == Event::Clicked && id == resources::kIdCancel) {
        RunGuarded([this] { OnCancel(); });
    }
}

void Dialog::DispatchCheck(int id, bool checked)
{
    if (auto it = m_checkHandlers.find(id); it != m_checkHandlers.end() && it->second) {
        // Copied for the same reason as in Dispatch: the handler may register another in its place
        // while it runs.
        const std::function<void(bool)> handler = it->second;
        RunGuarded([&] { handler(checked); });
    }
}

int Dialog::DoModal(QWidget* parent)
{
    // Cleared before Create, which runs OnInitDialog: an EndDialog called there has to survive
    // until the test below.
    m_ended = false;
    // A dialog created earlier is shown again as it stands: its controls keep their contents and
    // OnInitDialog does not run a second time.
    if (!m_created)
        Create(parent);
    if (m_ended)
        return m_result;  // OnInitDialog ended it already
    // Qt applies a change of modality only when the window is next shown, so this has to precede
    // show.
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    // Points at a local object, so it is set only while the loop runs; EndDialog takes null to
    // mean there is no loop to leave.
    m_modalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    m_modalLoop = nullptr;
    return m_result;
}

// Hides the dialog without destroying it, so its controls can still be read after DoModal returns.
// Called from OnInitDialog or on a modeless dialog there is no loop, and only the result, the flag
// and the hiding take effect.
void Dialog::EndDialog(int result)
{
    m_result = result;
    m_ended = true;
    hide();
    if (m_modalLoop)
        m_modalLoop->exit(result);
}

void Dialog::OnOK() { EndDialog(resources::kIdOk); }

void Dialog::OnCancel() { EndDialog(resources::kIdCancel); }

void Dialog::keyPressEvent(QKeyEvent* event)
{
    // A page passes its keys on to the window it sits in, as a child dialog does.
    if (!isWindow()) {
        // The base class ignores the key, which lets Qt offer it to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    // Calls OnCancel directly, so a click handler registered for kIdCancel is not run by Escape.
    case Qt::Key_Escape: RunGuarded([this] { OnCancel(); }); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        auto* focused = dynamic_cast<QPushButton*>(focusWidget());
        // A focused push button takes Enter ahead of the default one. If the chosen button is
        // disabled or hidden, Enter does nothing; OnOK runs only when there is neither a focused
        // push button nor a default button.
        QWidget* target = focused ? focused : m_defaultButton;
        if (auto* button = dynamic_cast<QPushButton*>(target); button && button->isEnabled() && button->isVisible())
            button->click();
        else if (!target)
            RunGuarded([this] { OnOK(); });
        return;
    }
    default: QWidget::keyPressEvent(event);
    }
}

void Dialog::closeEvent(QCloseEvent* event)
{
    // Qt must not close the window itself: it goes away through the hide in EndDialog, which also
    // sets the result and releases a waiting DoModal.
    event->ignore();
    RunGuarded([this] { OnCancel(); });
}

QRect Dialog::DialogToPixels(int x, int y, int cx, int cy) const { return MapDialogRect(QRect(x, y, cx, cy), m_units); }

QWidget* Dialog::Control(int id) const
{
    auto it = m_controls.find(id);
    // Null for an unknown id; the accessors below rely on it to ignore such ids or return a
    // neutral value.
    return it == m_controls.end() ? nullptr : it->second;
}

int Dialog::ControlId(const QWidget* widget) const
{
    auto it = m_idOf.find(widget);
    return it == m_idOf.end() ? resources::kStaticId : it->second;
}

int Dialog::ControlAtGlobal(const QPoint& globalPos) const
{
    // The widget under the point may be an inner part, such as the viewport of a multi-line edit,
    // so the walk climbs to the nearest one with an id in this dialog. A disabled control gives 0
    // and ends the search, so the click is not credited to a control around it.
    for (QWidget* w = QApplication::widgetAt(globalPos); w && w != this; w = w->parentWidget()) {
        if (auto it = m_idOf.find(w); it != m_idOf.end())
            return w->isEnabled() ? it->second : 0;
        if (w->isWindow())
            break;
    }
    return 0;
}

void Dialog::Enable(int id, bool enabled)
{
    if (QWidget* w = Control(id))
        w->setEnabled(enabled);
}

bool Dialog::IsEnabled(int id) const
{
    QWidget* w = Control(id);
    // Also false while a parent is disabled, whatever was last passed to Enable.
    return w && w->isEnabled();
}

void Dialog::Show(int id, bool shown)
{
    if (QWidget* w = Control(id))
        w->setVisible(shown);
}

bool Dialog::IsShown(int id) const
{
    QWidget* w = Control(id);
    // isHidden looks at the control's own state. isVisible would be false for every control as
    // long as the dialog itself is not on screen.
    return w && !w->isHidden();
}

void Dialog::SetText(int id, const std::string& text)
{
    if (QWidget* w = Control(id))
        SetWidgetText(w, QString::fromStdString(text));
}

std::string Dialog::Text(int id) const
{
    // A null widget fails every cast and yields an empty string. A combo box gives its current
    // entry here, although SetText does not touch combo boxes.
    QWidget* w = Control(id);
    if (auto* button = dynamic_cast<QAbstractButton*>(w))
        return button->text().toStdString();
    if (auto* label = dynamic_cast<QLabel*>(w))
        return label->text().toStdString();
    if (auto* box = dynamic_cast<QGroupBox*>(w))
        return box->title().toStdString();
    if (auto* line = dynamic_cast<QLineEdit*>(w))
        return line->text().toStdString();
    if (auto* plain = dynamic_cast<QPlainTextEdit*>(w))
        return plain->toPlainText().toStdString();
    if (auto* combo = dynamic_cast<QComboBox*>(w))
        return combo->currentText().toStdString();
    return {};
}

void Dialog::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

QButtonGroup* Dialog::RadioGroup(int id) const
{
    auto* button = dynamic_cast<QAbstractButton*>(Control(id));
    return button ? button->group() : nullptr;
}

void Dialog::SetCheck(int id, bool checked)
{
    auto* button = dynamic_cast<QAbstractButton*>(Control(id));
    if (!button || !button->isCheckable())
        return;  // a push button has no check mark
    QButtonGroup* group = button->group();
    // An exclusive group refuses to uncheck its checked button.
    if (group && !checked)
        group->setExclusive(false);
    // A change emits toggled at once, so a check handler runs inside this call, before the group
    // is made exclusive again.
    button->setChecked(checked);
    if (group && !checked)
        group->setExclusive(true);
}

bool Dialog::IsChecked(int id) const
{
    auto* button = dynamic_cast<QAbstractButton*>(Control(id));
    return button && button->isChecked();
}

void Dialog::CheckRadio(int id) { SetCheck(id, true); }

// Any member's id names the group. The result is 0 when nothing is checked or the id belongs to no
// grouped button.
int Dialog::CheckedRadio(int anyIdOfGroup) const
{
    QButtonGroup* group = RadioGroup(anyIdOfGroup);
    QAbstractButton* checked = group ? group->checkedButton() : nullptr;
    return checked ? ControlId(checked) : 0;
}

void Dialog::ComboReset(int id)
{
    if (auto* combo = ControlAs<QComboBox>(id))
        combo->clear();
}

// Returns the new entry's index, or -1 if the id is not a combo box.
int Dialog::ComboAdd(int id, const std::string& text) { return ComboInsert(id, ComboCount(id), text); }

int Dialog::ComboInsert(int id, int index, const std::string& text)
{
    auto* combo = ControlAs<QComboBox>(id);
    if (!combo)
        return -1;
    const int count = combo->count();
    // An index outside the list means append: with three entries, 1 stays 1, while -1 and 7 both
    // become 3.
    const int at = (index < 0 || index > count) ? count : index;
    const bool wasEmpty = count == 0;
    combo->insertItem(at, QString::fromStdString(text));
    // Qt selects the first entry of a list that was empty; a fresh list has no selection.
    if (wasEmpty)
        combo->setCurrentIndex(-1);
    return at;
}

void Dialog::ComboSelect(int id, int index)
{
    // An index out of range clears the selection.
    if (auto* combo = ControlAs<QComboBox>(id))
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

int Dialog::ComboSelection(int id) const
{
    auto* combo = ControlAs<QComboBox>(id);
    return combo ? combo->currentIndex() : -1;
}

int Dialog::ComboCount(int id) const
{
    auto* combo = ControlAs<QComboBox>(id);
    return combo ? combo->count() : 0;
}

std::string Dialog::ComboText(int id, int index) const
{
    auto* combo = ControlAs<QComboBox>(id);
    return combo ? combo->itemText(index).toStdString() : std::string();
}

// The upper end is kept at least one above the lower: 0 to 0 becomes 0 to 1, and 5 to 3 becomes 5
// to 6.
void Dialog::ProgressSetRange(int id, int lower, int upper)
{
    // Qt turns an empty range into a moving busy bar; a run with nothing to do shows an empty one.
    if (auto* bar = ControlAs<QProgressBar>(id))
        bar->setRange(lower, std::max(upper, lower + 1));
}

void Dialog::ProgressSetPos(int id, int position)
{
    // QProgressBar ignores a value outside its range, so without the clamp 120 on a 0 to 100 bar
    // would leave the old position standing instead of filling the bar.
    if (auto* bar = ControlAs<QProgressBar>(id))
        bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
}

int Dialog::ProgressPos(int id) const
{
    auto* bar = ControlAs<QProgressBar>(id);
    return bar ? bar->value() : 0;
}

void Dialog::ProgressSetStep(int id, int step)
{
    if (auto* bar = ControlAs<QProgressBar>(id))
        bar->setProperty(kStepProperty, step);
}

void Dialog::ProgressStepIt(int id)
{
    auto* bar = ControlAs<QProgressBar>(id);
    if (!bar)
        return;
    const QVariant stepProperty = bar->property(kStepProperty);
    const int step = stepProperty.isValid() ? stepProperty.toInt() : 10;
    int next = bar->value() + step;
    // Passing the end wraps round and carries the excess: on 0 to 100, 95 plus 10 gives 5, while
    // 90 plus 10 stays at 100.
    if (next > bar->maximum())
        next = bar->minimum() + (next - bar->maximum());
    // Needed for steps larger than the range or negative: on 0 to 100, a step of 250 from 0 wraps
    // to 150 and is held at 100, and -10 from 5 is held at 0.
    bar->setValue(std::clamp(next, bar->minimum(), bar->maximum()));
}

// Handlers are kept by id and looked up when the event arrives, so they may be registered before
// Create. A second registration replaces the first.
void Dialog::OnClicked(int id, std::function<void()> handler) { m_clickHandlers[id] = std::move(handler); }

void Dialog::OnSelectionChanged(int id, std::function<void()> handler) { m_selectionHandlers[id] = std::move(handler); }

void Dialog::OnCheckChanged(int id, std::function<void(bool)> handler) { m_checkHandlers[id] = std::move(handler); }

void Dialog::SetTimer(int id, unsigned periodMs)
{
    // One timer per id, created on first use. Calling again for a running id restarts it with the
    // new period and does not connect it a second time.
    auto& timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        connect(timer.get(), &QTimer::timeout, this, [this, id] { RunGuarded([this, id] { OnTimer(id); }); });
    }
    timer->start(static_cast<int>(periodMs));
}

void Dialog::KillTimer(int id)
{
    // Stopped, not deleted: OnTimer may kill its own timer while the timer is emitting.
    if (auto it = m_timers.find(id); it != m_timers.end())
        it->second->stop();
}

bool Dialog::HasTimer(int id) const
{
    auto it = m_timers.find(id);
    // A killed timer keeps its map entry for reuse by SetTimer, so finding the entry is not
    // enough: it must also be active.
    return it != m_timers.end() && it->second && it->second->isActive();
}

}  // namespace toolkit
