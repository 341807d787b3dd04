/*
 * Builds a row of three read-only text fields, with any buttons appended after them. Static
 * helpers turn a port's settings and its byte counts into text, and the caller passes that text to
 * the matching Show method. Nothing here reads a port or keeps a count, so a field changes only
 * when a caller sets it, and the getters return what it holds.
 */
#include "app/StatusLine.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "toolkit/ActionGuard.h"

namespace {

QLabel* Field(QWidget* parent, int stretch, QHBoxLayout* layout)
{
    auto* label = new QLabel(parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label, stretch);
    return label;
}

}  // namespace

CStatusLine::CStatusLine(QWidget* parent) : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 1, 2, 1);
    m_layout->setSpacing(4);
    // The stretch factors share the width as 3 to 2 to 4: of 900 pixels, about 300, 200 and 400,
    // as far as the texts allow. Buttons are added without a stretch.
    m_port = Field(this, 3, m_layout);
    m_traffic = Field(this, 2, m_layout);
    m_action = Field(this, 4, m_layout);
    ShowPort(kClosedText);
    ShowTraffic(TrafficText(0, 0));
}

std::string CStatusLine::PortText(int portNumber, const std::string& device, const platform::LineSettings& settings)
{
    return "COM" + std::to_string(portNumber) + " " + device + " " + std::to_string(settings.baudRate) + " " +
           platform::FrameText(settings);
}

std::string CStatusLine::TrafficText(uint64_t sent, uint64_t received)
{
    return "发送 " + std::to_string(sent) + " 字节  接收 " + std::to_string(received) + " 字节";
}

void CStatusLine::ShowPort(const std::string& text) { m_port->setText(QString::fromStdString(text)); }

void CStatusLine::ShowTraffic(const std::string& text) { m_traffic->setText(QString::fromStdString(text)); }

void CStatusLine::ShowAction(const std::string& text)
{
    m_action->setText(QString::fromStdString(text));
    m_action->setToolTip(m_action->text());
}

QPushButton* CStatusLine::AddButton(const QString& text, std::function<void()> onClick)
{
    auto* button = new QPushButton(text, this);
    // Without auto-default a dialog does not pick this button for Enter, and without a focus
    // policy neither Tab nor a click takes the focus from the control in use.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    // The connection owns the callback, and ends with this widget, its context object.
    connect(button, &QPushButton::clicked, this, [onClick = std::move(onClick)] { toolkit::RunGuarded(onClick); });
    m_layout->addWidget(button);
    return button;
}

QString CStatusLine::Port() const { return m_port->text(); }
QString CStatusLine::Traffic() const { return m_traffic->text(); }
QString CStatusLine::Action() const { return m_action->text(); }
