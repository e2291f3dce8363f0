// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame of a fixed-border dialog (the data dialog, the About box, the message boxes): a
// title bar with a close box, nothing to minimise or maximise, a size that cannot change.

#include <QMargins>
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
