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
#include <QByteArrayList>

// The value for QT_QPA_PLATFORM given the session's variables, or an empty value where Qt's own
// choice is to stand. `chosen` is QT_QPA_PLATFORM as the user left it; `x11Display` is DISPLAY,
// `waylandDisplay` WAYLAND_DISPLAY and `sessionType` XDG_SESSION_TYPE.
QByteArray DisplayPlatformFor(const QByteArray& chosen, const QByteArray& x11Display,
                              const QByteArray& waylandDisplay, const QByteArray& sessionType);

// Applies DisplayPlatformFor to this process's environment. Call it before QApplication is made;
// it does nothing on systems without X11 and Wayland (Windows, macOS).
void ChooseDisplayPlatform();

// What the session says of its input method, as read before the application object is made.
struct InputMethodSession {
    bool moduleChosen = false; // QT_IM_MODULE is set, even to nothing: the user's choice
    QByteArray gtkModule;      // GTK_IM_MODULE
    QByteArray xModifiers;     // XMODIFIERS ("@im=ibus")
    bool ibusRunning = false;  // an IBus daemon serves this display (its address file names a
                               // live process)
    QByteArrayList installed;  // the Qt input method modules installed ("ibus", "fcitx5")
};

// The value for QT_IM_MODULE, or an empty value where Qt's own choice is to stand. Qt 6.4
// takes Japanese from an input method only through its module: it reads no XIM on X11 and
// speaks none of the Wayland text input protocols GNOME's compositor offers, so without the
// variable a session running IBus or fcitx types bare letters. The module the session names
// (GTK_IM_MODULE, then XMODIFIERS) is taken, or IBus when its daemon runs for this display and
// the session names none; only a module that is installed.
QByteArray InputMethodModuleFor(const InputMethodSession& session);

// Reads the session for InputMethodModuleFor and sets QT_IM_MODULE to its answer. Call it
// before QApplication is made; it does nothing on systems without X11 and Wayland.
void ChooseInputMethod();

// The look and the accessibility bus under a GTK-based desktop. The game keeps its own light
// look whole, whatever style the desktop has: its board, banners, memo and About box are drawn
// in fixed colours (blue and red cells, a yellow memo, a navy product name) that stay readable
// only on light surroundings, and a dark palette under them left some texts at 1.25:1. Qt's
// GTK theme module (qt6-gtk-platformtheme, recommended with Qt on Debian) still loads, for the
// desktop's fonts and icons, but it starts GTK inside the process, and GTK would register the
// process a second time with the accessibility bus, as a windowless application beside the
// game's own. GTK stays off the bus while the application object is made (NO_AT_BRIDGE, unless
// the user has set it); the variable is put back afterwards, so nothing started later
// inherits it. Make one before QApplication and let it go once QApplication is made.
class GtkAccessibilityOff {
public:
    GtkAccessibilityOff();
    ~GtkAccessibilityOff();
    GtkAccessibilityOff(const GtkAccessibilityOff&) = delete;
    GtkAccessibilityOff& operator=(const GtkAccessibilityOff&) = delete;

private:
    bool set_ = false;
};

// Gives the application the Fusion style with its own light palette, whatever the platform
// theme would give (Qt 6.4 derives even Fusion's standard palette from the desktop's colour
// scheme). Call it once QApplication is made; it does nothing on systems without X11
// and Wayland, whose own style stays.
void UseOwnLook();
