// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object's share of the program: its title, its help file and the help
// command that hands a request to the help viewer (HelpViewer.cpp).

#include "core/text/Text.h"

#include <QApplication>
#include <memory>

class GtkAccessibilityOff;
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

// The toolkit's application object as the game starts it, in the program and in the tests
// that run the program's windows under a real desktop: one accessible application and the
// game's own light look whole (ui/desktop/DisplayPlatform.h), modal boxes that keep the
// keyboard, and the layout's font names mapped to fonts the system has.
class TangomasuApplication : public QApplication {
public:
    TangomasuApplication(int& argc, char** argv);
    ~TangomasuApplication() override;

private:
    // GTK is kept off the accessibility bus for as long as the toolkit starts: `gtkOff` is
    // made before the base object and ended right after it.
    TangomasuApplication(std::unique_ptr<GtkAccessibilityOff> gtkOff, int& argc, char** argv);
};
