// SPDX-License-Identifier: GPL-3.0-or-later
// Where the data dialog's save dialog starts for a user who may not write in the folder it
// would show (the game started in its installed, read-only folder, or a list opened from
// there): the user's documents folder, or the home folder where there is none, with the name
// it would have proposed anyway. A folder the user may write in is kept, and so is one that
// holds the proposed file when the user may write that file (it is saved in place there).
//
// Root may write anywhere, so run as root the whole test runs as the user "nobody" in a child
// process, split off before any thread exists; as any other user it runs as that user.

#include "core/words/DataFiles.h"
#include "tests/support/ByteFixtures.h"
#include "tests/support/GridFixtures.h"
#include "tests/support/ModalBoxes.h"
#include "tests/support/TypingFixtures.h"
#include "tests/support/testsupport.h"
#include "ui/Application.h"
#include "ui/QtText.h"
#include "ui/TangomasuDataUnit.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/Widgets.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <memory>

#ifndef _WIN32
#include "tests/support/Unprivileged.h"
#endif

namespace {

// What the file dialog showed, and what it was answered with.
struct Seen {
    QString folder;
    QString name;
};

QDialogButtonBox* ButtonsOf(QFileDialog* dialog) {
    return dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
}

void PressAccept(QFileDialog* dialog) {
    if (QDialogButtonBox* buttons = ButtonsOf(dialog))
        for (QAbstractButton* button : buttons->buttons())
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                button->click();
    if (dialog->isVisible())
        dialog->reject();
}

// Notes the file dialog on top and confirms it with `path` typed in, or with what it proposes
// when `path` is empty.
std::function<void(QWidget*)> Answer(Seen* seen, QString path = {}) {
    return [seen, path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (seen) {
            seen->folder = dialog->directory().absolutePath();
            seen->name = name ? name->text() : QString();
        }
        if (!path.isEmpty() && name) {
            name->setFocus();
            name->selectAll();
            Commit(name, path);
        }
        PressAccept(dialog);
    };
}

} // namespace

class TestSaveFolder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void saveDialogStartsWhereTheUserMayWrite_data();
    void saveDialogStartsWhereTheUserMayWrite();

private:
    // Presses `button` of the shown dialog; the windows it opens get `answers` in turn.
    bool Press(TTangomasuData& dialog, QAbstractButton* button,
               std::vector<std::function<void(QWidget*)>> answers, QStringList* problems);
};

void TestSaveFolder::initTestCase() {
    InstallFontSubstitutions();
    QApplication::setQuitOnLastWindowClosed(false);
    Application().Title = "Tangomasu"_sj;
}

bool TestSaveFolder::Press(TTangomasuData& dialog, QAbstractButton* button,
                           std::vector<std::function<void(QWidget*)>> answers,
                           QStringList* problems) {
    auto run = std::make_shared<ModalRunState>();
    run->answers = std::move(answers);
    run->notThis = &dialog;
    // A window no answer is left for (the error box of a save that failed) is closed and
    // noted.
    run->watchToEnd = true;
    StartModalRun(run);
    QTest::mouseClick(button, Qt::LeftButton);
    const bool done = QTest::qWaitFor([&] {
        return run->answered == int(run->answers.size()) &&
               QApplication::activeModalWidget() == nullptr;
    });
    run->stopped = true;
    *problems << run->problems;
    return done;
}

void TestSaveFolder::saveDialogStartsWhereTheUserMayWrite_data() {
    QTest::addColumn<QString>("start");    // the working folder: "readonly" or "work"
    QTest::addColumn<bool>("documents");   // whether the home folder has a Documents folder
    QTest::addColumn<QString>("first");    // a list opened or imported first, or none
    QTest::addColumn<QString>("expectIn"); // the folder the save dialog shows
    QTest::addColumn<QString>("expectName");

    QTest::newRow("read-only working folder") << "readonly" << true << ""
                                              << "home/Documents"
                                              << "NewFile1.tmd";
    QTest::newRow("no Documents folder: home") << "readonly" << false << ""
                                               << "home"
                                               << "NewFile1.tmd";
    QTest::newRow("read-only list opened from a read-only folder")
        << "work" << true << "readonly/a.tmd"
        << "home/Documents"
        << "a.tmd";
    // The user may write the list, though not the folder: it is saved where it is, in place.
    QTest::newRow("writable list opened from a read-only folder kept")
        << "work" << true << "readonly/c.tmd"
        << "readonly"
        << "c.tmd";
    QTest::newRow("list imported from a read-only folder")
        << "work" << true << "readonly/lesson.tmw"
        << "home/Documents"
        << "lesson.tmd";
    QTest::newRow("writable working folder kept") << "work" << true << ""
                                                  << "work"
                                                  << "NewFile1.tmd";
    QTest::newRow("list opened from a writable folder kept") << "readonly" << true << "work/b.tmd"
                                                             << "work"
                                                             << "b.tmd";
}

void TestSaveFolder::saveDialogStartsWhereTheUserMayWrite() {
#ifdef _WIN32
    QSKIP("the folders' permissions are set the POSIX way here");
#else
    QFETCH(QString, start);
    QFETCH(bool, documents);
    QFETCH(QString, first);
    QFETCH(QString, expectIn);
    QFETCH(QString, expectName);
    QVERIFY2(!IsRoot(), "root may write anywhere");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir top(dir.path());
    const auto path = [&](const QString& name) { return top.filePath(name); };
    for (const char* folder : {"readonly", "work", "home"})
        QVERIFY(top.mkpath(folder));
    if (documents)
        QVERIFY(top.mkpath("home/Documents"));
    WriteDataFile(FilePathFromQString(path("readonly/a.tmd")), NumberedGrid("a"));
    WriteDataFile(FilePathFromQString(path("readonly/c.tmd")), NumberedGrid("c"));
    QVERIFY(QFile::setPermissions(path("readonly/a.tmd"), QFile::ReadOwner));
    WriteDataFile(FilePathFromQString(path("work/b.tmd")), NumberedGrid("b"));
    WriteRaw(path("readonly/lesson.tmw"), "\"x\"\r\n\"y\"\r\n");
    const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QVERIFY(QFile::setPermissions(path("readonly"), all & ~QFile::WriteOwner));
    const QString earlierFolder = QDir::currentPath();
    const QByteArray earlierHome = qgetenv("HOME");
    auto restore = qScopeGuard([&] {
        QDir::setCurrent(earlierFolder);
        qputenv("HOME", earlierHome);
        QFile::setPermissions(path("readonly"), all);
    });
    qputenv("HOME", QFile::encodeName(path("home")));
    QVERIFY(QDir::setCurrent(path(start)));

    TTangomasuData dialog;
    const WordGrid words = NumberedGrid("");
    for (int row = 1; row <= kWordRows; ++row)
        dialog.StringGrid1->SetCells(1, row, words.Words[row]);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QStringList problems;
    if (!first.isEmpty()) {
        QAbstractButton* command =
            first.endsWith(".tmw") ? dialog.SpeedButton1 : dialog.SpeedButton2;
        QVERIFY(Press(dialog, command, {Answer(nullptr, path(first))}, &problems));
    }
    Seen seen;
    QVERIFY(Press(dialog, dialog.SpeedButton3, {Answer(&seen)}, &problems));
    // A save that failed would have shown the error box, a window no answer was left for.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    QCOMPARE(seen.folder, path(expectIn));
    QCOMPARE(seen.name, expectName);
    QCOMPARE(toQString(dialog.DataFileName), expectName);
    const QString saved = QDir(path(expectIn)).filePath(expectName);
    // The grid went into that file: the typed words, or the list opened first.
    WordGrid shown;
    for (int row = 1; row <= kWordRows; ++row) {
        shown.Words[row] = dialog.StringGrid1->Cells(1, row);
        shown.Hints[row] = dialog.StringGrid1->Cells(2, row);
    }
    QCOMPARE(ReadDataFile(FilePathFromQString(saved)), shown);
#endif
}

namespace {

int RunTests(int argc, char** argv) {
    UseHeadlessPlatformUnlessSet();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestSaveFolder test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

} // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
    if (IsRoot()) {
        const int result = RunUnprivileged([&] {
            // Root's own folders are no place for this user's files.
            ::setenv("TMPDIR", "/tmp", 1);
            ::setenv("HOME", "/tmp", 1);
            ::unsetenv("XDG_RUNTIME_DIR");
            ::unsetenv("XDG_CONFIG_HOME");
            ::unsetenv("XDG_CACHE_HOME");
            if (::chdir("/tmp") != 0)
                return 1;
            return RunTests(argc, argv);
        });
        return result < 0 ? 1 : result;
    }
#endif
    return RunTests(argc, argv);
}

#include "tst_savefolder.moc"
