// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help/HelpViewer.h"

#include "ui/Application.h"

#include <QObject>
#include <QPointer>

namespace {

QPointer<THelpWindow> gWindow;
QPointer<THelpTopicsDialog> gTopics;

void ShowFinder(const THelpBook& book);

// A window of the viewer, made on first use and owned by the main form; one left from another
// main form is replaced. `wire` connects a new window to the rest of the viewer.
template <typename Window>
Window& OwnedByMainForm(QPointer<Window>& window, void (*wire)(Window*)) {
    QWidget* owner = Application().MainForm;
    if (window && window->parentWidget() != owner)
        delete window.data();
    if (!window) {
        window = new Window(owner);
        wire(window.data());
    }
    return *window;
}

THelpWindow& HelpWindow() {
    return OwnedByMainForm<THelpWindow>(gWindow, [](THelpWindow* window) {
        QObject::connect(window, &THelpWindow::TopicsRequested, window, [] {
            if (gWindow && gWindow->Book())
                ShowFinder(*gWindow->Book());
        });
    });
}

THelpTopicsDialog& TopicsDialogFor() {
    return OwnedByMainForm<THelpTopicsDialog>(gTopics, [](THelpTopicsDialog* dialog) {
        QObject::connect(dialog, &THelpTopicsDialog::TopicChosen, dialog, [](const QString& page) {
            if (gTopics && gTopics->Book())
                HelpWindow().ShowPage(*gTopics->Book(), page);
        });
    });
}

void ShowFinder(const THelpBook& book) {
    THelpTopicsDialog& dialog = TopicsDialogFor();
    dialog.SetBook(book);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

} // namespace

bool TApplication::HelpCommand(int command, long data) {
    (void)data; // none of the commands in use takes a value
    if (command == HELP_HELPONHELP) {
        // Help on help belongs to the viewer, not to a help file: it works whatever the
        // application's help file names, even none.
        HelpWindow().ShowHelpOnHelp(THelpBook::Find(HelpFile));
        return true;
    }
    if (command != HELP_CONTENTS && command != HELP_FINDER)
        return false;
    const std::optional<THelpBook> book = THelpBook::Find(HelpFile);
    if (!book) {
        HelpWindow().ShowMissing(HelpFile);
        return false;
    }
    if (command == HELP_CONTENTS)
        HelpWindow().ShowPage(*book, book->ContentsPage);
    else
        ShowFinder(*book);
    return true;
}

namespace HelpViewer {
THelpWindow* Window() {
    return gWindow.data();
}
THelpTopicsDialog* TopicsDialog() {
    return gTopics.data();
}
} // namespace HelpViewer
