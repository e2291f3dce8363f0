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

// An input method as the desktop's run: IBus (and fcitx) keep a composition until its commit
// has been delivered, and when the focus leaves the widget they compose into, Qt asks them to
// commit what they still hold, and they send it there (QInputMethod::commit, just before the
// widget hears FocusAboutToChange). Each event goes to the application's focus object, as
// theirs do. Install it on the application for the test's length.
class HeldComposition : public QObject {
public:
    HeldComposition() { qApp->installEventFilter(this); }
    ~HeldComposition() override { qApp->removeEventFilter(this); }

    void Preedit(const QString& text) {
        held_ = text;
        QInputMethodEvent event(text, {});
        QApplication::sendEvent(qApp->focusObject(), &event);
    }
    // Commits the composition, as the candidate is chosen with Enter.
    void Commit() {
        QInputMethodEvent event;
        event.setCommitString(held_);
        QApplication::sendEvent(qApp->focusObject(), &event);
        held_.clear();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusAboutToChange && !held_.isEmpty() &&
            watched == qApp->focusObject()) {
            QInputMethodEvent commit;
            commit.setCommitString(held_);
            held_.clear();
            QApplication::sendEvent(watched, &commit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString held_;
};
