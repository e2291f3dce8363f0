// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Application.h"

#include "ui/desktop/DisplayPlatform.h"
#include "ui/desktop/WindowFrame.h"
#include "ui/widgets/Widgets.h"

// One application object for the whole run, made on first use so that it exists before the
// first window and outlives them all.
TApplication& Application() {
    static TApplication application;
    return application;
}

TangomasuApplication::TangomasuApplication(int& argc, char** argv)
    : TangomasuApplication(std::make_unique<GtkAccessibilityOff>(), argc, argv) {}

TangomasuApplication::TangomasuApplication(std::unique_ptr<GtkAccessibilityOff> gtkOff, int& argc,
                                           char** argv)
    : QApplication(argc, argv) {
    gtkOff.reset();
    UseOwnLook();
    ReturnKeyboardToModalBox();
    InstallFontSubstitutions();
}

TangomasuApplication::~TangomasuApplication() = default;
