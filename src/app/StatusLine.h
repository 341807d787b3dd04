// The status line along the bottom of the console window, our addition to its template: the
// port with its device and settings, the bytes moved since the port was opened, and the last
// camera action with its outcome. Buttons of ours (a window to open) go at its right end.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/LineSettings.h"

class QHBoxLayout;
class QLabel;
class QPushButton;

class CStatusLine : public QWidget {
public:
    static constexpr const char* kClosedText = "未打开";

    explicit CStatusLine(QWidget* parent);

    // "COM200 /dev/pts/3 9600 8N1".
    static std::string PortText(int portNumber, const std::string& device, const platform::LineSettings& settings);
    // "发送 12 字节  接收 40 字节".
    static std::string TrafficText(uint64_t sent, uint64_t received);

    void ShowPort(const std::string& text);
    void ShowTraffic(const std::string& text);
    void ShowAction(const std::string& text);

    // Adds a button at the right end, after the buttons added before it.
    QPushButton* AddButton(const QString& text, std::function<void()> onClick);

    QString Port() const;
    QString Traffic() const;
    QString Action() const;

private:
    QHBoxLayout* m_layout = nullptr;  // children of this widget
    QLabel* m_port = nullptr;
    QLabel* m_traffic = nullptr;
    QLabel* m_action = nullptr;
};
