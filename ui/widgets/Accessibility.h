// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a screen reader needs beyond what Qt's widgets tell it on their own.
//
// Qt 6.4 has no way to announce a message, and the screen readers of the desktop ignore what
// it sends for a change away from the focus: Orca 43 says nothing when a label's or the
// status bar's text changes, and Qt 6.4 sends a name or description change with the object
// instead of the new text, which Orca cannot speak even for the focused control. What Orca
// does speak, wherever the focus is, is an object with the notification role that becomes
// visible. TAnnouncer is such an object: each announcement shows it anew with the message as
// its name. It has no size and paints nothing, so the screen looks as before.

#include "core/text/Text.h"

#include <QStringList>
#include <QWidget>

class TAnnouncer : public QWidget {
    Q_OBJECT
public:
    explicit TAnnouncer(QWidget* parent);

    // Says the message. The messages of one handler are said together, in order, once the
    // handler has finished, so that a later one does not cut off an earlier one.
    void Announce(const Bytes& message);
    // What was said last (the name a screen reader reads).
    const QString& LastAnnouncement() const { return said_; }

private:
    void SayPending();

    QStringList pending_;
    QString said_;
};

// A bare container that draws nothing and takes no focus: what lies beneath shows wherever its
// children do not cover it. A screen reader finds it as a group, by its accessible name, with
// the children inside it.
class TControlGroup : public QWidget {
    Q_OBJECT
public:
    TControlGroup(const char* name, const Bytes& accessibleName, QWidget* parent);
};

// Gives the program's own controls the roles a screen reader needs: pictures are graphics,
// the announcer a notification. Call once, before the first window is made.
void InstallAccessibleRoles();
