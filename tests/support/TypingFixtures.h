// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text sent to a widget the ways a person's typing arrives: an input method's commit (how
// Japanese comes), an input method's composition, and a key event carrying text (a keyboard
// layout without an input method). QTest::keyClicks cannot send text outside Latin-1.

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

inline void Commit(QWidget* widget, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

inline void Preedit(QWidget* widget, const QString& text) {
    QInputMethodEvent event(text, {});
    QApplication::sendEvent(widget, &event);
}

inline void TypeText(QWidget* widget, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}
