#include "toolkit/MessagePump.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "platform/MessagePump.h"

namespace toolkit {

void WaitWithEvents(unsigned milliseconds)
{
    // At least a millisecond more than asked, as the sleeping default: the waits' poll counts
    // are sized on that, so a faster pump would give up on a camera sooner.
    const qint64 wanted = (static_cast<qint64>(milliseconds) + 1) * 1'000'000;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer timer;
    // A coarse timer may end a wait early; the loop below also covers a precise one firing
    // a little before its time.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (qint64 elapsed = clock.nsecsElapsed(); elapsed < wanted; elapsed = clock.nsecsElapsed()) {
        timer.start(static_cast<int>((wanted - elapsed) / 1'000'000 + 1));
        loop.exec();
    }
}

void InstallQtMessagePump() { platform::InstallMessagePump(&WaitWithEvents); }

}  // namespace toolkit
