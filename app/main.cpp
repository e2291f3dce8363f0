// SPDX-License-Identifier: GPL-3.0-or-later
// Tangomasu: a word bingo. The program entry sets up the toolkit (display platform, fonts,
// Japanese texts) and shows the main window, which makes the data dialog at its first start
// command; then it runs the game.

#include "ui/Application.h"
#include "ui/TangomasuMainUnit.h"
#include "ui/desktop/DisplayPlatform.h"
#include "ui/desktop/WindowFrame.h"
#include "ui/files/LeftoverSaves.h"
#include "ui/sound/MediaPlayer.h"
#include "ui/widgets/Widgets.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <memory>

int main(int argc, char* argv[]) {
    // Before the toolkit starts any thread: the environment is changed only while nothing else
    // can be reading it.
    TMediaPlayer::UseOwnOpenAlSettings();
    // X11 where a Wayland session also offers it, so the windows stand where they belong.
    ChooseDisplayPlatform();
    // Japanese comes through the session's input method, which Qt reaches only by its module.
    ChooseInputMethod();
    // One accessible application and the game's own light look, whole (DisplayPlatform.h).
    auto gtkOff = std::make_unique<GtkAccessibilityOff>();
    QApplication app(argc, argv);
    gtkOff.reset();
    UseOwnLook();
    // Modal boxes keep the keyboard where the compositor does not see to it.
    ReturnKeyboardToModalBox();
    InstallFontSubstitutions();
    // The game speaks Japanese, and so should the toolkit's own texts: the file dialogs, the
    // edit boxes' context menus. Without the translation installed they stay in English.
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    QTranslator toolkitTexts;
    if (toolkitTexts.load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkitTexts);
    Application().Title = "Tangomasu";
    Application().HelpFile = "Tangomasu.hlp";
    QApplication::setApplicationName(QStringLiteral("Tangomasu"));
    // The menu entry's name (tangomasu.desktop): a Wayland desktop finds the game's name and
    // icon by it, and Qt would otherwise send the program's file name.
    QGuiApplication::setDesktopFileName(QStringLiteral("tangomasu"));
    QApplication::setWindowIcon(WindowIcon());

    // The main window first, then the data dialog: the window is given what makes the dialog
    // (the real one; tests give theirs the same way as the sound and the random source) and
    // makes it at the first start command, so building its grid does not delay the first
    // sight of the game. The dialog belongs to the main window, so the keyboard returns to the
    // game when it closes, and it lives until the program ends.
    TTangomasuMain tangomasuMain;
    Application().MainForm = &tangomasuMain;
    tangomasuMain.show();
    // A save cut off at the last run (the program killed, the machine stopped) may have left a
    // list torn: its old contents are offered back once the window is up.
    QTimer::singleShot(0, &tangomasuMain, [&tangomasuMain] { OfferLeftoverSaves(&tangomasuMain); });

    return app.exec();
}
