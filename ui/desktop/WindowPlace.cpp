// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/desktop/WindowPlace.h"

#include "ui/desktop/WindowFrame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {
// The screen the window is on, or the primary one for a window not yet given one.
const QScreen* ScreenOf(const QWidget* window) {
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}
} // namespace

QPoint CentredPlace(const QRect& screen, const QRect& available, QSize outer) {
    // On a 1920-pixel-wide screen at x 0, an outer width of 800 gives x = 560; a width of 2000
    // gives -40, which the return below raises to the available left edge.
    const QPoint centred(screen.x() + (screen.width() - outer.width()) / 2,
                         screen.y() + (screen.height() - outer.height()) / 2);
    return QPoint(std::max(centred.x(), available.left()), std::max(centred.y(), available.top()));
}

void CentreOnScreen(QWidget* window, QSize outer) {
    const QScreen* screen = ScreenOf(window);
    if (!screen)
        return;
    // QWidget::move places a top-level window by its frame's corner, so no margin is added here.
    window->move(CentredPlace(screen->geometry(), screen->availableGeometry(), outer));
}

void PlaceFramed(QWidget* window, QSize client, const QMargins& frame) {
    const QScreen* screen = ScreenOf(window);
    if (!screen) {
        window->resize(client);
        return;
    }
    const QSize outer = client.grownBy(frame);
    const QPoint corner = CentredPlace(screen->geometry(), screen->availableGeometry(), outer);
    // setGeometry takes the client area: corner (560, 200) with margins 3 and 30 puts the client
    // at (563, 230).
    window->setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), client));
}

void CentreOver(QWidget* window, QWidget* owner) {
    const QScreen* screen = ScreenOf(window);
    if (!screen)
        return;
    // While the frame is unknown the margins are zero, and the client area alone is centred.
    const QMargins frame = KnownFrame(window);
    const QSize outer = window->size().grownBy(frame);
    const QRect over = owner && owner->isVisible() ? OuterOnScreen(owner) : screen->geometry();
    const QRect available = screen->availableGeometry();
    QPoint corner(over.x() + (over.width() - outer.width()) / 2,
                  over.y() + (over.height() - outer.height()) / 2);
    // QRect::right() is left + width - 1, hence the + 1. std::clamp needs an upper bound not below
    // the lower: for available x 0 to 1919 and width 2000 it would be -80, so the inner max makes
    // it 0.
    corner.setX(std::clamp(corner.x(), available.left(),
                           std::max(available.left(), available.right() + 1 - outer.width())));
    corner.setY(std::clamp(corner.y(), available.top(),
                           std::max(available.top(), available.bottom() + 1 - outer.height())));
    window->setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), window->size()));
}
