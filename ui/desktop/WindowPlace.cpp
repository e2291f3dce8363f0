// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/desktop/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

QPoint CentredPlace(const QRect& screen, const QRect& available, QSize outer) {
    const QPoint centred(screen.x() + (screen.width() - outer.width()) / 2,
                         screen.y() + (screen.height() - outer.height()) / 2);
    return QPoint(std::max(centred.x(), available.left()), std::max(centred.y(), available.top()));
}

void CentreOnScreen(QWidget* window, QSize outer) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window->move(CentredPlace(screen->geometry(), screen->availableGeometry(), outer));
}
