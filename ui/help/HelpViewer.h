// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help viewer behind TApplication::HelpCommand: the contents and the topics of the
// application's help file, and the page on using help, shown in the viewer's own windows
// (HelpWindows.h) over the help book (HelpBook.h). A later command reuses the window that is
// open.

#include "ui/help/HelpBook.h"
#include "ui/help/HelpWindows.h"

namespace HelpViewer {
// The windows the viewer has open now, or nullptr.
THelpWindow* Window();
THelpTopicsDialog* TopicsDialog();
} // namespace HelpViewer
