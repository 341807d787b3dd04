/*
 * Plays the user and the surroundings of a GUI test: boxes are answered from preset fields and
 * their texts kept, controls are worked by id, and waits keep Qt's event loop turning. A
 * RecordingPrompter installs itself when built and leaves none installed when destroyed, so a test
 * that swaps in another has to put it back.
 */
#include "GuiSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdlib>
#include <stdexcept>
#ifdef _WIN32
#include <windows.h>
#endif

#include "support/TermiosFields.h"
#include "toolkit/Dialog.h"

namespace gui_test {

RecordingPrompter::RecordingPrompter() { platform::InstallPrompter(this); }

RecordingPrompter::~RecordingPrompter() { platform::InstallPrompter(nullptr); }

void RecordingPrompter::ShowMessage(const std::string& text, const std::string&) { messages.push_back(text); }

std::string RecordingPrompter::ChooseFile(const std::string&)
{
    if (onFileDialog)
        onFileDialog();
    return fileAnswer;
}

int RecordingPrompter::AskChoice(const std::string& text, const std::vector<std::string>&)
{
    questions.push_back(text);
    return choiceAnswer;
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // Past the deadline the condition is asked once more, so the result is its state on
        // return.
        if (clock.elapsed() > timeoutMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qSleep(5);
    }
    return true;
}

void Spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qSleep(5);
    }
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : m_name(std::move(name))
{
    if (const char* old = std::getenv(m_name.c_str())) {
        m_had = true;
        // Copied before qputenv, which may invalidate the pointer from getenv.
        m_previous = old;
    }
    qputenv(m_name.c_str(), QByteArray::fromStdString(value));
}

ScopedEnv::~ScopedEnv()
{
    // A variable that did not exist is removed again; one that was empty comes back empty.
    if (m_had)
        qputenv(m_name.c_str(), QByteArray::fromStdString(m_previous));
    else
        qunsetenv(m_name.c_str());
}

void Choose(toolkit::Dialog& dialog, int id, int index)
{
    auto* combo = dialog.ControlAs<QComboBox>(id);
    if (!combo)
        throw std::logic_error("no drop-down list " + std::to_string(id));
    combo->setCurrentIndex(index);
    // Qt sends this signal for a user's pick but not for setCurrentIndex, so it is sent by hand.
    emit combo->activated(index);
}

void Click(toolkit::Dialog& dialog, int id)
{
    QWidget* control = dialog.Control(id);
    if (!control)
        throw std::logic_error("no control " + std::to_string(id));
    QTest::mouseClick(control, Qt::LeftButton);
}

uint32_t LineBaud(const CSerialPort& port)
{
#ifdef _WIN32
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(reinterpret_cast<HANDLE>(port.NativeHandle()), &dcb))
        throw std::runtime_error("GetCommState failed");
    return dcb.BaudRate;
#else
    return ReadTermiosFields(port).ospeed;
#endif
}

}  // namespace gui_test
