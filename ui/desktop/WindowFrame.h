// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame of a fixed-border dialog (the data dialog, the About box, the message boxes): a
// title bar with a close box, nothing to minimise or maximise, a size that cannot change.

#include <QMargins>
#include <QRect>
#include <Qt>

class QWidget;

// Gives `window` the flags of a fixed-border dialog (with `extra`, such as the system menu),
// and, on X11, the window manager hints of one each time it is shown: Qt's own hints always
// allow resizing, and some window managers then offer to maximise a window that cannot grow.
// Call before the window is first shown; its size must be fixed (setFixedSize).
void UseFixedDialogFrame(QWidget* window, Qt::WindowFlags extra = {});

// The frame the desktop draws around the top-level `window`, as far as it can be known: once
// the window is on screen, the frame it has; before it is first mapped, on X11, the window
// manager's answer to _NET_REQUEST_FRAME_EXTENTS (the frame it would give this window, asked
// once and waited for at most a fifth of a second), and Qt's own title bar on Wayland. None
// where nothing tells; the caller then fits again once the window is on screen. Frames that
// include a shadow (Weston's) count the shadow.
QMargins KnownFrame(QWidget* window);

// Gives the keyboard back to the open modal box when a window it blocks takes it (a click on
// the main window behind the box). X11 window managers do this themselves for a modal
// transient; a Wayland compositor that knows nothing of modal boxes (GNOME's and Weston with
// Qt 6.4) lets the click take the keyboard away, and Esc and Enter would be lost. On Wayland
// the box asks for the keyboard through the compositor's activation protocol, where it has
// one (xdg-activation: GNOME, KDE; not Weston 10). Call once, after QApplication is made.
void ReturnKeyboardToModalBox();

// The least client width at which `window`'s title is shown whole in the title bar Qt draws
// itself on Wayland where the compositor draws none (GNOME, Weston): Qt 6.4's only title bar
// centres the title on the whole bar and cuts it at the minimise, maximise and close buttons
// it always draws (3-pixel sides, a 30-pixel top, 18-pixel buttons 5 apart, 8 from the
// edge). 0 where the window has no such title bar; call once it is on screen.
int TitleFitWidth(QWidget* window);

// Whether a window manager runs that frames the windows only once they are mapped, so that a
// window without a frame yet will get one: on X11, one has taken the screen.
bool FrameMayFollow();

// Where the top-level `window` stands on the screen, frame included. On X11 the X server is
// asked: Qt's own idea lags behind a window manager that has just framed and moved the window
// (KWin), and a box centred by it stood at the screen's corner.
QRect OuterOnScreen(QWidget* window);
