// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object's share of the program: its title, its help file and the help
// command that hands a request to the help viewer (HelpViewer.cpp).

#include "core/text/Text.h"

class QWidget;

// Commands of the help viewer.
enum HelpCommandNumber : int {
    HELP_CONTENTS = 3,
    HELP_HELPONHELP = 4,
    HELP_FINDER = 11,
};

class TApplication {
public:
    Bytes Title;
    Bytes HelpFile;
    QWidget* MainForm = nullptr; // owner of the help window

    // Calls the help viewer for HelpFile with the main form as owner. Returns false when the
    // viewer could not serve the request (it tells the user itself).
    bool HelpCommand(int command, long data);
};

TApplication& Application();
