// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the help viewer shows, for the tests of the help and of the Help menu.

#include "ui/help/HelpViewer.h"
#include "ui/help/HelpWindows.h"

#include <QString>
#include <QTextBrowser>
#include <QUrl>

// The file name of the page the help window shows; empty when there is no window or no page.
inline QString PageShown() {
    THelpWindow* window = HelpViewer::Window();
    return window ? window->Browser()->source().fileName() : QString();
}
