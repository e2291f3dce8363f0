// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/desktop/DisplayPlatform.h"

#include <QtGlobal>

QByteArray DisplayPlatformFor(const QByteArray& chosen, const QByteArray& x11Display,
                              const QByteArray& waylandDisplay, const QByteArray& sessionType) {
    // Qt takes an empty QT_QPA_PLATFORM for an unset one, and so do we.
    if (!chosen.isEmpty())
        return {};
    // The same signs of a Wayland session that Qt itself goes by.
    const bool wayland = !waylandDisplay.isEmpty() || sessionType == "wayland";
    if (x11Display.isEmpty() || !wayland)
        return {};
    // An ordered list: Qt tries xcb first and, when it cannot connect to the X server (XWayland
    // not started, not installed, or a stale DISPLAY), goes on to Wayland instead of giving up.
    return QByteArrayLiteral("xcb;wayland");
}

void ChooseDisplayPlatform() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QByteArray platform =
        DisplayPlatformFor(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"),
                           qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_TYPE"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
#endif
}
