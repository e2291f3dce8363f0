// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window system the game runs on, chosen before the application object is made.
//
// Where both X11 and Wayland are there (a GNOME or Plasma Wayland session, which runs XWayland
// beside the compositor), the game runs on X11: there it can place its windows itself — the main
// window and the About box centred on the screen, the help window beside the game — while a
// Wayland compositor places every window its own way and ignores a program's wish. Wayland stays
// the fallback, so a session whose X server cannot be reached still gets the game on Wayland.
// Where only Wayland is there, Qt's own choice stands and the game runs on Wayland. A platform
// the user has chosen (QT_QPA_PLATFORM, or Qt's -platform option) always wins.

#include <QByteArray>

// The value for QT_QPA_PLATFORM given the session's variables, or an empty value where Qt's own
// choice is to stand. `chosen` is QT_QPA_PLATFORM as the user left it; `x11Display` is DISPLAY,
// `waylandDisplay` WAYLAND_DISPLAY and `sessionType` XDG_SESSION_TYPE.
QByteArray DisplayPlatformFor(const QByteArray& chosen, const QByteArray& x11Display,
                              const QByteArray& waylandDisplay, const QByteArray& sessionType);

// Applies DisplayPlatformFor to this process's environment. Call it before QApplication is made;
// it does nothing on systems without X11 and Wayland (Windows, macOS).
void ChooseDisplayPlatform();
