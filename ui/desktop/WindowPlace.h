// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program's own windows stand when they come up: the main window, the data dialog
// and the About box, all by one rule.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The top-left corner of a window whose outer size (frame included) is `outer`: centred on
// `screen`. Where that corner would lie outside `available` (the screen less its panels), as
// it does for a window larger than the screen, it is moved inside, so that the title bar, the
// menu and the toolbar can always be reached; the window then runs off the right or bottom.
QPoint CentredPlace(const QRect& screen, const QRect& available, QSize outer);

// Moves the top-level `window` to CentredPlace on its screen for an outer size of `outer`.
void CentreOnScreen(QWidget* window, QSize outer);

// Gives the top-level `window` a client area of `client` and puts it where CentredPlace puts
// its outer size with `frame` around it. The client's own place is given, so that the frame
// stands centred as a whole even where the window manager adds it only later.
void PlaceFramed(QWidget* window, QSize client, const QMargins& frame);

// Puts the top-level `window` (not yet mapped, or mapped) centred over `owner`'s frame, frame
// and all, inside the screen's available area. Where the owner is not on screen, on the
// screen's middle.
void CentreOver(QWidget* window, QWidget* owner);
