// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About box: the product name, the version, a rights line and a contact line beside the
// application icon, shown modally by Execute.

#include "core/text/Text.h"

#include <QObject>

class TAboutBoxDlg : public QObject {
    Q_OBJECT
public:
    explicit TAboutBoxDlg(QObject* owner = nullptr);

    Bytes ProductName;
    Bytes Version;
    Bytes Copyright;
    Bytes Comments;

    // Shows the box modally; true when it was closed with OK (the button or Enter), false when
    // it was closed by its close box. Esc does not close it. An empty ProductName takes the
    // application's title.
    bool Execute();
};
