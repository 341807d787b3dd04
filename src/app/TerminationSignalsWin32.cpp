#include "app/TerminationSignals.h"

#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

// Windows has no SIGTERM for a window program: the end of the session is a message to its
// windows, and the session may end as soon as it has been answered. (taskkill without /F is
// the close box's WM_CLOSE, which the console handles already.)
struct CTerminationSignals::Watch : QAbstractNativeEventFilter {
    explicit Watch(const std::function<void()>& onSignal) : m_onSignal(onSignal) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const MSG* msg = static_cast<const MSG*>(message);
        // Every top-level window, hidden ones included, gets the message: once is enough.
        if (type == "windows_generic_MSG" && msg->message == WM_ENDSESSION && msg->wParam && !m_ended) {
            m_ended = true;
            if (m_onSignal)
                m_onSignal();
        }
        return false;
    }

    const std::function<void()>& m_onSignal;
    bool m_ended = false;
};

CTerminationSignals::CTerminationSignals(std::function<void()> onSignal)
    : m_onSignal(std::move(onSignal)), m_watch(std::make_unique<Watch>(m_onSignal))
{
    QCoreApplication::instance()->installNativeEventFilter(m_watch.get());
}

CTerminationSignals::~CTerminationSignals()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(m_watch.get());
}
