// Tangomasu: a word bingo. The program entry makes the two windows and runs the game.

#include "data/TangomasuDataUnit.h"
#include "game/TangomasuMainUnit.h"
#include "platform/Application.h"
#include "platform/Widgets.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    Application().Title = "Tangomasu";
    Application().HelpFile = "Tangomasu.hlp";
    QApplication::setApplicationName(QStringLiteral("Tangomasu"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/art/icon.svg")));

    TTangomasuMain tangomasuMain;
    Application().MainForm = &tangomasuMain;
    tangomasuMain.show();

    // The dialog belongs to the main window, so the keyboard returns to the game when it closes.
    TangomasuData = new TTangomasuData(&tangomasuMain);

    return app.exec();
}
