/*
 * Tells whether an event's key is held at the moment of the call, whatever the event itself says.
 * An installed probe answers first; without one the question goes to Windows or to the X server,
 * and a build with neither answers Unknown.
 */
#include "toolkit/KeyState.h"

#include <QGuiApplication>
#include <QKeyEvent>

#if defined(_WIN32)
#include <windows.h>
#elif defined(MORVEN_HAS_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <xcb/xcb.h>
#endif

namespace toolkit {
namespace {

KeyStateProbe& InstalledProbe()
{
    static KeyStateProbe probe;
    return probe;
}

KeyState SystemKeyState(const QKeyEvent& event)
{
#if defined(_WIN32)
    const quint32 key = event.nativeVirtualKey();
    if (key == 0)
        return KeyState::Unknown;
    // The high bit is the state now; the low bit can report an earlier press, so it is masked off.
    return (::GetAsyncKeyState(static_cast<int>(key)) & 0x8000) ? KeyState::Down : KeyState::Up;
#elif defined(MORVEN_HAS_XCB)
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    const quint32 code = event.nativeScanCode();
    if (!x11 || !x11->connection() || code == 0 || code > 255)
        return KeyState::Unknown;
    xcb_connection_t* connection = x11->connection();
    // The server's keymap follows the keys themselves, not the repeats it makes of them.
    xcb_query_keymap_reply_t* reply = xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (!reply)
        return KeyState::Unknown;
    // The keymap has one bit per key in 32 bytes: code 38 is bit 6 of byte 4. Codes above 255
    // would read past it.
    const bool down = (reply->keys[code / 8] >> (code % 8)) & 1;
    std::free(reply);
    return down ? KeyState::Down : KeyState::Up;
#else
    (void)event;
    return KeyState::Unknown;
#endif
}

}  // namespace

KeyState PhysicalKeyState(const QKeyEvent& event)
{
    if (const KeyStateProbe& probe = InstalledProbe())
        return probe(event);
    return SystemKeyState(event);
}

void InstallKeyStateProbe(KeyStateProbe probe) { InstalledProbe() = std::move(probe); }

}  // namespace toolkit
