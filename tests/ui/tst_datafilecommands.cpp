// SPDX-License-Identifier: GPL-3.0-or-later
// The data dialog's file commands as a user meets them: open, save and the version-2 import
// through the real file dialogs (typed names, the filter box, Cancel), the names and captions
// they leave in both windows, the error box of a file that cannot be read or written, and the
// grid afterwards.

#include "core/files/AtomicFile.h"
#include "core/files/SaveRecovery.h"
#include "core/files/TextFile.h"
#include "core/words/DataFiles.h"
#include "tests/support/ByteFixtures.h"
#include "tests/support/DataFileCases.h"
#include "tests/support/ModalBoxes.h"
#include "tests/support/SilentPlayer.h"
#include "tests/support/TypingFixtures.h"
#include "tests/support/testsupport.h"
#include "ui/Application.h"
#include "ui/QtText.h"
#include "ui/TangomasuDataUnit.h"
#include "ui/TangomasuMainUnit.h"
#include "ui/files/LeftoverSaves.h"
#include "ui/widgets/BusyIndication.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/Widgets.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A puzzle data file as the program writes it.
void WriteList(const QString& path, const WordGrid& grid) {
    WriteDataFile(FilePathFromQString(path), grid);
}

using datafilecases::Hint;
using datafilecases::Word;

// Lines joined with CR LF after each.
QByteArray CrLfLines(const std::vector<Bytes>& lines) {
    return Raw(datafilecases::CrLfLines(lines));
}

// --- The modal windows a command opens, answered one after another ---

// What a file dialog showed when it appeared.
struct FileDialogSeen {
    QString objectName;
    QString folder;           // the folder it showed
    QString name;             // its file name box
    QStringList filterItems;  // the filter box's entries as shown
    int filterIndex = -1;     // 1-based
    QStringList modelFilters; // the patterns the file list was filtered with
};

// A run of answers (ModalBoxes.h) with what the file dialogs and message boxes showed.
struct ModalRun : ModalRunState {
    using Step = std::function<void(QWidget*, ModalRun&)>;
    std::vector<FileDialogSeen> dialogs;
    std::vector<SeenBox> boxes;
};

// Answers the modal windows that appear while it is alive, in order, one step each. A window
// appearing when no step is left is closed and noted, so a test fails instead of hanging. The
// data dialog itself counts as a modal window when it is shown modally, and again each time a
// window over it has gone.
class ModalAnswers {
public:
    explicit ModalAnswers(std::vector<ModalRun::Step> steps) : run_(std::make_shared<ModalRun>()) {
        for (ModalRun::Step& step : steps)
            run_->answers.push_back(
                [step = std::move(step), run = run_.get()](QWidget* modal) { step(modal, *run); });
        run_->watchToEnd = true;
        StartModalRun(run_);
    }
    ~ModalAnswers() { run_->stopped = true; }
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    // Waits until every step has been taken and the windows are gone.
    bool Finished(int timeoutMs = 10000) {
        return QTest::qWaitFor(
            [this] {
                return run_->answered == int(run_->answers.size()) &&
                       (!QApplication::activeModalWidget() ||
                        !qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
            },
            timeoutMs);
    }
    const ModalRun& operator*() const { return *run_; }
    const ModalRun* operator->() const { return run_.get(); }

private:
    std::shared_ptr<ModalRun> run_;
};

#define CHECK_ANSWERS(answers, count)                                                              \
    do {                                                                                           \
        QVERIFY((answers).Finished());                                                             \
        QVERIFY2((answers)->problems.isEmpty(), qPrintable((answers)->problems.join("; ")));       \
        QCOMPARE((answers)->answered, (count));                                                    \
    } while (0)

void Note(QFileDialog* dialog, ModalRun& run) {
    FileDialogSeen seen;
    seen.objectName = dialog->objectName();
    seen.folder = dialog->directory().absolutePath();
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        seen.name = name->text();
    if (auto* box = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        for (int i = 0; i < box->count(); ++i)
            seen.filterItems << box->itemText(i);
        seen.filterIndex = box->currentIndex() + 1;
    }
    if (auto* model = dialog->findChild<QFileSystemModel*>())
        seen.modelFilters = model->nameFilters();
    run.dialogs.push_back(seen);
}

// The modal as the file dialog a step expects, with what it shows noted in the run; nullptr
// (and a problem noted) where another window came.
QFileDialog* NotedFileDialog(QWidget* modal, ModalRun& run) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!IsExpectedModal(modal, dialog, run, QStringLiteral("a file dialog")))
        return nullptr;
    Note(dialog, run);
    return dialog;
}

// Picks filter entry `filterIndex` (1-based; 0 leaves it) with the keys, as a person would.
void SelectFilterEntry(QFileDialog* dialog, int filterIndex) {
    if (filterIndex <= 0)
        return;
    auto* box = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    while (box && box->currentIndex() < filterIndex - 1)
        QTest::keyClick(box, Qt::Key_Down);
    while (box && box->currentIndex() > filterIndex - 1)
        QTest::keyClick(box, Qt::Key_Up);
}

// Clicks the dialog's Open or Save button, which must take `what`.
void ClickAccept(QFileDialog* dialog, QDialogButtonBox* buttons, const QString& what,
                 ModalRun& run) {
    for (QAbstractButton* button : buttons->buttons()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
            if (!button->isEnabled())
                run.problems << QStringLiteral("the accept button is disabled for ") + what;
            button->click();
        }
    }
    if (dialog->isVisible()) {
        run.problems << QStringLiteral("the dialog did not take ") + what;
        dialog->reject();
    }
}

// Chooses the filter entry `filterIndex` (1-based; 0 leaves it) with the keyboard, types
// `path` into the file name box and presses the dialog's Open or Save button. `thenMakeFolder`
// puts a folder where the chosen file is, the moment it has been chosen: a file that is a
// folder by the time it is used.
ModalRun::Step Choose(QString path, int filterIndex = 0, bool thenMakeFolder = false) {
    return [=](QWidget* modal, ModalRun& run) {
        QFileDialog* dialog = NotedFileDialog(modal, run);
        if (!dialog)
            return;
        SelectFilterEntry(dialog, filterIndex);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!name || !buttons) {
            run.problems << QStringLiteral("no file name box or buttons");
            dialog->reject();
            return;
        }
        name->setFocus();
        name->selectAll();
        // The whole path at once, replacing what the box proposed (Japanese arrives as an
        // input method's commit anyway). An emptied box would make Qt select the folder
        // itself in the file list for a moment.
        Commit(name, path);
        if (thenMakeFolder)
            QObject::connect(
                dialog, &QFileDialog::fileSelected, dialog, [path] { QDir().mkpath(path); },
                Qt::SingleShotConnection);
        ClickAccept(dialog, buttons, path, run);
    };
}

// Chooses the filter entry `filterIndex` with the keyboard, sets the file name box to `name`
// through the accessibility interface while the box has not the focus, as a screen reader or
// another assistive tool sets it, and clicks the dialog's Save or Open button.
ModalRun::Step NameThroughAccessibility(QString name, int filterIndex) {
    return [=](QWidget* modal, ModalRun& run) {
        QFileDialog* dialog = NotedFileDialog(modal, run);
        if (!dialog)
            return;
        auto* box = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        if (box)
            box->setFocus();
        SelectFilterEntry(dialog, filterIndex);
        auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QAccessibleInterface* access =
            nameBox ? QAccessible::queryAccessibleInterface(nameBox) : nullptr;
        QAccessibleEditableTextInterface* editable =
            access ? access->editableTextInterface() : nullptr;
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!editable || !buttons || nameBox->hasFocus()) {
            run.problems << QStringLiteral("no editable name box without the focus, or no buttons");
            dialog->reject();
            return;
        }
        editable->replaceText(0, static_cast<int>(nameBox->text().size()), name);
        ClickAccept(dialog, buttons, name, run);
    };
}

// Types `name` into the file name box key by key, as a person would, waits for the box's
// completion list to come up and presses Enter there.
ModalRun::Step TypeWithCompletionAndEnter(QString name) {
    return [=](QWidget* modal, ModalRun& run) {
        QFileDialog* dialog = NotedFileDialog(modal, run);
        if (!dialog)
            return;
        auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QCompleter* completer = box ? box->completer() : nullptr;
        if (!completer) {
            run.problems << QStringLiteral("no file name box with a completer");
            dialog->reject();
            return;
        }
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, name);
        if (!QTest::qWaitFor([completer] { return completer->popup()->isVisible(); })) {
            run.problems << QStringLiteral("no completion list for ") + name;
            dialog->reject();
            return;
        }
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        if (dialog->isVisible()) {
            run.problems << QStringLiteral("Enter did not take ") + name;
            dialog->reject();
        }
    };
}

// Looks at the dialog and presses its Open or Save button on what it proposes.
ModalRun::Step AcceptProposal() {
    return [](QWidget* modal, ModalRun& run) {
        QFileDialog* dialog = NotedFileDialog(modal, run);
        if (!dialog)
            return;
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        for (QAbstractButton* button : buttons ? buttons->buttons() : QList<QAbstractButton*>())
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                button->click();
        if (dialog->isVisible()) {
            run.problems << QStringLiteral("the dialog did not take its own proposal");
            dialog->reject();
        }
    };
}

// Looks at the dialog, optionally changes the filter entry, and cancels it.
ModalRun::Step CancelFileDialog(int filterIndex = 0, QString typed = {}) {
    return [=](QWidget* modal, ModalRun& run) {
        QFileDialog* dialog = NotedFileDialog(modal, run);
        if (!dialog)
            return;
        SelectFilterEntry(dialog, filterIndex);
        if (!typed.isEmpty()) {
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(typed);
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
        if (dialog->isVisible()) {
            run.problems << QStringLiteral("Esc did not close the file dialog");
            dialog->reject();
        }
    };
}

// Notes a message box and presses `key` (Enter unless said) on it.
ModalRun::Step PressEnterOnBox(Qt::Key key = Qt::Key_Return) {
    return [key](QWidget* modal, ModalRun& run) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!IsExpectedModal(modal, box, run, QStringLiteral("a message box")))
            return;
        run.boxes.push_back(SeenOf(box));
        QTest::keyClick(box, key);
    };
}

// Presses a named button of the data dialog once it is the modal window on top. The press
// is queued: it may open a window of its own.
ModalRun::Step PressInDataDialog(const char* button) {
    return [button](QWidget* modal, ModalRun& run) {
        if (!IsExpectedModal(modal, qobject_cast<TTangomasuData*>(modal), run,
                             QStringLiteral("the data dialog")))
            return;
        auto* target = modal->findChild<QAbstractButton*>(QString::fromLatin1(button));
        if (!target) {
            run.problems << QStringLiteral("no button ") + QString::fromLatin1(button);
            return;
        }
        QTimer::singleShot(0, target, &QAbstractButton::click);
    };
}

// --- Sound for the main window: players that play nothing ---

} // namespace

class TestDataFileCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fileDialogsMadeOnFirstUse();
    void fileNameOfAPath_data();
    void fileNameOfAPath();
    void saveThenOpenGivesTheSameGrid();
    void saveWithTooFewWordsWritesNothing();
    void nameWithoutExtensionUsedAsTyped();
    void fileNameWithJapanese();
    void nameCp932CannotHoldIsSavedAgain_data();
    void nameCp932CannotHoldIsSavedAgain();
    void longReadShowsItIsBusy_data();
    void longReadShowsItIsBusy();
    void openCases_data();
    void openCases();
    void importCases_data();
    void importCases();
    void importThenSaveNames();
    void openAfterImportKeepsVer2Loaded_data();
    void openAfterImportKeepsVer2Loaded();
    void cancelledCommandsChangeNothing();
    void cancelledSaveAfterImportRenamesOnlyTheName();
    void mainWindowCaptionAtTheNextGame();
    void errorBoxes_data();
    void errorBoxes();
    void failedSaveKeepsTheOldFile();
    void filterEntriesAsShown();
    void filterMemory();
    void openDialogProposesItsLastPath();
    void completionListGoesWithTheDialog();
    void saveDialogFolder();
    void cutOffSaveOfferedBack_data();
    void cutOffSaveOfferedBack();
    void saveTakesTheNamedFileHoweverItWasNamed_data();
    void saveTakesTheNamedFileHoweverItWasNamed();

private:
    TStringGrid* Grid() const { return dialog_->StringGrid1; }
    QString Path(const QString& name) const { return QDir(dir_->path()).filePath(name); }
    void FillGrid(const WordGrid& words);
    WordGrid GridWords() const;
    void ShowDialog();
    // Presses a toolbar button of the shown data dialog; the windows it opens are answered
    // by `steps`.
    void Press(QAbstractButton* button, std::vector<ModalRun::Step> steps, int expected = -1);
    void OpenFile(const QString& path, int filterIndex = 0);
    void ImportFile(const QString& path, int filterIndex = 0);
    void SaveFile(const QString& path, int filterIndex = 0);
    // The name the save dialog proposes; the save is cancelled.
    QString ProposedSaveName();

    std::unique_ptr<TTangomasuData> dialog_;
    std::unique_ptr<QTemporaryDir> dir_;
    ModalRun lastRun_;
};

void TestDataFileCommands::initTestCase() {
    InstallFontSubstitutions();
    QApplication::setQuitOnLastWindowClosed(false);
    Application().Title = "Tangomasu"_sj;
}

void TestDataFileCommands::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    dialog_ = std::make_unique<TTangomasuData>();
}

void TestDataFileCommands::cleanup() {
    dialog_.reset();
    dir_.reset();
    textfile_testing::FailWritesWith(0);
    atomicfile_testing::FailWritesWith(0);
    atomicfile_testing::FailRestoresWith(0);
}

void TestDataFileCommands::FillGrid(const WordGrid& words) {
    for (int row = 1; row <= kWordRows; ++row) {
        Grid()->SetCells(1, row, words.Words[row]);
        Grid()->SetCells(2, row, words.Hints[row]);
    }
}

WordGrid TestDataFileCommands::GridWords() const {
    WordGrid words;
    for (int row = 1; row <= kWordRows; ++row) {
        words.Words[row] = Grid()->Cells(1, row);
        words.Hints[row] = Grid()->Cells(2, row);
    }
    return words;
}

void TestDataFileCommands::ShowDialog() {
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
}

void TestDataFileCommands::Press(QAbstractButton* button, std::vector<ModalRun::Step> steps,
                                 int expected) {
    const int count = expected < 0 ? int(steps.size()) : expected;
    ModalAnswers answers(std::move(steps));
    QTest::mouseClick(button, Qt::LeftButton);
    const bool finished = answers.Finished();
    lastRun_ = *answers;
    QVERIFY(finished);
    QVERIFY2(answers->problems.isEmpty(), qPrintable(answers->problems.join("; ")));
    QCOMPARE(answers->answered, count);
}

void TestDataFileCommands::OpenFile(const QString& path, int filterIndex) {
    Press(dialog_->SpeedButton2, {Choose(path, filterIndex)});
}

void TestDataFileCommands::ImportFile(const QString& path, int filterIndex) {
    Press(dialog_->SpeedButton1, {Choose(path, filterIndex)});
}

void TestDataFileCommands::SaveFile(const QString& path, int filterIndex) {
    Press(dialog_->SpeedButton3, {Choose(path, filterIndex)});
}

QString TestDataFileCommands::ProposedSaveName() {
    Press(dialog_->SpeedButton3, {CancelFileDialog()});
    if (lastRun_.dialogs.empty())
        return QStringLiteral("<no dialog>");
    return lastRun_.dialogs.back().name;
}

// --- The file dialogs ---

void TestDataFileCommands::fileDialogsMadeOnFirstUse() {
    QVERIFY(!dialog_->findChild<QFileDialog*>());
    ShowDialog();
    Press(dialog_->SpeedButton2, {CancelFileDialog()});
    QCOMPARE(lastRun_.dialogs.at(0).objectName, QStringLiteral("OpenDialog1"));
    QFileDialog* open = dialog_->findChild<QFileDialog*>(QStringLiteral("OpenDialog1"));
    QVERIFY(open);
    QVERIFY(!dialog_->findChild<QFileDialog*>(QStringLiteral("SaveDialog1")));
    // The import uses the same dialog.
    Press(dialog_->SpeedButton1, {CancelFileDialog()});
    QCOMPARE(lastRun_.dialogs.at(0).objectName, QStringLiteral("OpenDialog1"));
    QCOMPARE(dialog_->findChildren<QFileDialog*>().size(), 1);
    QCOMPARE(dialog_->OpenDialog1(), open);

    FillGrid(NumberedGrid(""));
    Press(dialog_->SpeedButton3, {CancelFileDialog()});
    QCOMPARE(lastRun_.dialogs.at(0).objectName, QStringLiteral("SaveDialog1"));
    QCOMPARE(dialog_->findChildren<QFileDialog*>().size(), 2);
    QCOMPARE(dialog_->SaveDialog1(),
             dialog_->findChild<QFileDialog*>(QStringLiteral("SaveDialog1")));
}

void TestDataFileCommands::fileNameOfAPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<Bytes>("name");
    QTest::newRow("folder dropped") << "/home/t/lists/lesson.tmw" << Bytes("lesson.tmw");
    QTest::newRow("bare name") << "words" << Bytes("words");
    QTest::newRow("Japanese in CP932") << Q("/tmp/どうぶつ.tmd"_sj) << "どうぶつ.tmd"_sj;
    QTest::newRow("half-width kana") << Q("ﾃｽﾄ.tmd"_sj) << "ﾃｽﾄ.tmd"_sj;
    QTest::newRow("a character CP932 lacks")
        << QStringLiteral("/tmp/a") + QString::fromUtf8("\xF0\x9F\x98\x80") +
               QString(QChar(0x00E9)) + QStringLiteral("b.tmd")
        << Bytes("a??b.tmd");
}

void TestDataFileCommands::fileNameOfAPath() {
    QFETCH(QString, path);
    QFETCH(Bytes, name);
    QCOMPARE(FilePathFromQString(path).FileName(), name);
}

// --- Save and open ---

void TestDataFileCommands::saveThenOpenGivesTheSameGrid() {
    // 25 distinct words packed nowhere: gaps, a duplicate, a hint without a word, a cell whose
    // bytes do not decode and one of the NEC codes Windows writes with another pair.
    WordGrid typed;
    int k = 0;
    for (int row = 1; row <= 40 && k < 25; row += (row % 4 == 0) ? 2 : 1) {
        ++k;
        typed.Words[row] = Word(k);
        typed.Hints[row] = k % 5 == 0 ? Bytes() : Hint(k);
    }
    const Bytes odd = Bytes("ab\x82", 3);
    const Bytes nec = Bytes("\xEE\xEF", 2);
    typed.Words[3] = odd;
    typed.Hints[3] = nec;
    typed.Words[39] = Word(2); // a later duplicate
    typed.Hints[39] = "dup";
    typed.Hints[40] = "orphan";
    FillGrid(typed);
    ShowDialog();

    SaveFile(Path("list.tmd"));
    WordGrid checked = typed;
    RemoveDuplicatesAndPack(checked);
    QCOMPARE(CountWords(checked), 25);
    QCOMPARE(GridWords(), checked);
    QCOMPARE(dialog_->WordCount, 25);
    QCOMPARE(dialog_->DataFileName, Bytes("list.tmd"));
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("list.tmd"));

    // The file: the 25 words from line 1, 15 empty lines, their hints, 15 empty lines.
    std::vector<Bytes> lines;
    for (int row = 1; row <= kWordRows; ++row)
        lines.push_back(checked.Words[row]);
    for (int row = 1; row <= kWordRows; ++row)
        lines.push_back(checked.Hints[row]);
    QCOMPARE(ReadRaw(Path("list.tmd")), CrLfLines(lines));
    QVERIFY(!checked.Words[25].empty());
    QVERIFY(checked.Words[26].empty());
    QCOMPARE(checked.Words[3], odd);
    QCOMPARE(checked.Hints[3], nec);

    // Another list in the grid, then the file opened again.
    FillGrid(NumberedGrid("other"));
    dialog_->WordTable = NumberedGrid("table");
    dialog_->WordCount = 31;
    dialog_->DataFileName = "elsewhere.tmd";
    OpenFile(Path("list.tmd"));
    QCOMPARE(GridWords(), checked);
    QCOMPARE(dialog_->DataFileName, Bytes("list.tmd"));
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("list.tmd"));
    // The open leaves the word table and the count.
    QCOMPARE(dialog_->WordTable, NumberedGrid("table"));
    QCOMPARE(dialog_->WordCount, 31);
    QCOMPARE(dialog_->Ver2Loaded, 0);
}

void TestDataFileCommands::saveWithTooFewWordsWritesNothing() {
    WordGrid words;
    for (int k = 1; k <= 24; ++k)
        words.Words[k + 10] = Word(k);
    words.Words[40] = Word(3); // a duplicate: 25 rows, 24 words
    FillGrid(words);
    dialog_->DataFileName = "lesson.tmw";
    dialog_->Ver2Loaded = 1;
    ShowDialog();

    Press(dialog_->SpeedButton3, {PressEnterOnBox()});
    QCOMPARE(lastRun_.boxes.size(), std::size_t(1));
    QCOMPARE(lastRun_.boxes[0].text, Q("単語を25個以上入力してください"_sj));
    QCOMPARE(lastRun_.boxes[0].title, QStringLiteral("Tangomasu"));
    QCOMPARE(lastRun_.boxes[0].icon, QMessageBox::NoIcon);
    // No save dialog was ever made, so none was shown; nothing was written.
    QVERIFY(!dialog_->findChild<QFileDialog*>(QStringLiteral("SaveDialog1")));
    QVERIFY(QDir(dir_->path()).isEmpty());
    // The check ran and counted; the name was not touched.
    QCOMPARE(dialog_->WordCount, 24);
    QCOMPARE(Grid()->Cells(1, 1), Word(1));
    QVERIFY(Grid()->Cells(1, 25).empty());
    QCOMPARE(dialog_->DataFileName, Bytes("lesson.tmw"));
    QVERIFY(dialog_->isVisible());
}

void TestDataFileCommands::nameWithoutExtensionUsedAsTyped() {
    FillGrid(NumberedGrid(""));
    ShowDialog();
    SaveFile(Path("words"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{QStringLiteral("words")});
    QCOMPARE(ReadRaw(Path("words")).count("\r\n"), 80);
    QCOMPARE(dialog_->DataFileName, Bytes("words"));
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("words"));
    // With the all-files entry too.
    SaveFile(Path("plain"), 2);
    QVERIFY(QFile::exists(Path("plain")));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files).size(), 2);
}

void TestDataFileCommands::fileNameWithJapanese() {
    const QString name = Q("どうぶつ.tmd"_sj);
    FillGrid(NumberedGrid(""));
    ShowDialog();
    SaveFile(Path(name));
    QVERIFY(QFile::exists(Path(name)));
    QCOMPARE(dialog_->DataFileName, "どうぶつ.tmd"_sj);
    QCOMPARE(dialog_->windowTitle(), name);
    QCOMPARE(ProposedSaveName(), name);
    FillGrid(WordGrid());
    OpenFile(Path(name));
    QCOMPARE(GridWords(), NumberedGrid(""));
    QCOMPARE(dialog_->DataFileName, "どうぶつ.tmd"_sj);
}

void TestDataFileCommands::nameCp932CannotHoldIsSavedAgain_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("import");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("saved");
    const QString korean = QString::fromUtf8("\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString accents = QString::fromUtf8("\xC3\xA9\xE2\x82\xAC");
    QTest::newRow("Korean, opened") << korean + ".tmd" << false << "???.tmd" << korean + ".tmd";
    QTest::newRow("an emoji, opened") << emoji + ".tmd" << false << "?.tmd" << emoji + ".tmd";
    QTest::newRow("e acute and euro, opened")
        << accents + ".tmd" << false << "??.tmd" << accents + ".tmd";
    QTest::newRow("Korean, imported") << korean + ".tmw" << true << "???.tmw" << korean + ".tmd";
    QTest::newRow("Korean and kanji, imported")
        << korean + Q("語"_sj) + ".tmw" << true << "???語.tmw" << korean + Q("語"_sj) + ".tmd";
}

void TestDataFileCommands::nameCp932CannotHoldIsSavedAgain() {
    // The captions show the name in the program's code page, as they always have; the save
    // proposes the file itself, so that accepting it saves over that file and no other.
    QFETCH(QString, name);
    QFETCH(bool, import);
    QFETCH(QString, caption);
    QFETCH(QString, saved);
    WriteList(Path(name), NumberedGrid("old"));
    ShowDialog();
    if (import)
        ImportFile(Path(name));
    else
        OpenFile(Path(name));
    QCOMPARE(dialog_->windowTitle(), caption);
    QCOMPARE(Q(dialog_->DataFileName), caption);

    FillGrid(NumberedGrid("new"));
    Press(dialog_->SpeedButton3, {AcceptProposal()});
    QCOMPARE(lastRun_.dialogs.at(0).name, saved);
    QCOMPARE(dialog_->windowTitle(), QString(caption).replace(".tmw", ".tmd"));
    QCOMPARE(ReadDataFile(FilePathFromQString(Path(saved))), NumberedGrid("new"));
    QStringList expected{saved};
    if (import)
        expected << name; // the imported file is left as it was
    expected.sort();
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files, QDir::Name), expected);
    if (import)
        QCOMPARE(ReadDataFile(FilePathFromQString(Path(name))), NumberedGrid("old"));
}

void TestDataFileCommands::longReadShowsItIsBusy_data() {
    QTest::addColumn<bool>("import");
    QTest::newRow("open") << false;
    QTest::newRow("import") << true;
}

void TestDataFileCommands::longReadShowsItIsBusy() {
    // Any read counts as long here, so that the test need not wait half a second.
    busy_testing::ShowAfter(std::chrono::milliseconds(0));
    auto restore = qScopeGuard([] { busy_testing::ShowAfter(std::chrono::milliseconds(500)); });
    QFETCH(bool, import);
    const QString name = import ? QStringLiteral("long.tmw") : QStringLiteral("long.tmd");
    QByteArray content(12 * 1000 * 1000, 'x');
    content[0] = '"';
    content.replace(content.size() - 8, 8, "\"\r\n\"h\"\r\n");
    WriteRaw(Path(name), content);
    ShowDialog();

    // Looked at whenever events are handled, the read's own moments included.
    bool shown = false;
    bool waitCursor = false;
    bool ownerBlocked = false;
    QString label;
    int value = -1;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        auto* window = dialog_->findChild<QProgressDialog*>(QStringLiteral("BusyIndication"));
        if (!window || !window->isVisible())
            return;
        shown = true;
        label = window->labelText();
        value = std::max(value, window->value());
        waitCursor = waitCursor || (QApplication::overrideCursor() &&
                                    QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        ownerBlocked = ownerBlocked || QApplication::activeModalWidget() == window;
    });
    watch.start();
    if (import)
        ImportFile(Path(name));
    else
        OpenFile(Path(name));
    watch.stop();

    QVERIFY(shown);
    QVERIFY(waitCursor);
    QVERIFY(ownerBlocked);
    QCOMPARE(label, name + QStringLiteral(" (12 MB)") + Q("を読み込んでいます"_sj));
    QVERIFY(value > 0);
    // Gone with the read, and the list in the grid.
    QVERIFY(!dialog_->findChild<QProgressDialog*>(QStringLiteral("BusyIndication")));
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(dialog_->StringGrid1->Cells(1, 1).size(),
             static_cast<std::size_t>(import ? content.size() - 9 : content.size() - 7));
}

void TestDataFileCommands::openCases_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<WordGrid>("expected");
    for (const datafilecases::LinesCase& row : datafilecases::LineRuleCases())
        QTest::newRow(row.name.c_str())
            << QByteArray::fromStdString(row.content) << datafilecases::OpenedGrid(row.lines);
}

void TestDataFileCommands::openCases() {
    QFETCH(QByteArray, content);
    QFETCH(WordGrid, expected);
    WriteRaw(Path("case.tmd"), content);
    FillGrid(NumberedGrid("before"));
    ShowDialog();
    OpenFile(Path("case.tmd"));
    QCOMPARE(GridWords(), expected);
    QCOMPARE(dialog_->DataFileName, Bytes("case.tmd"));
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("case.tmd"));
}

// --- The version-2 import ---

void TestDataFileCommands::importCases_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<WordGrid>("before");
    QTest::addColumn<WordGrid>("expected");
    for (const datafilecases::ImportCase& row : datafilecases::ImportCases())
        QTest::newRow(row.name.c_str()) << QByteArray::fromStdString(row.content)
                                        << datafilecases::GridBeforeImport() << row.expected;
}

void TestDataFileCommands::importCases() {
    QFETCH(QByteArray, content);
    QFETCH(WordGrid, before);
    QFETCH(WordGrid, expected);
    WriteRaw(Path("lesson.tmw"), content);
    FillGrid(before);
    dialog_->WordTable = NumberedGrid("table");
    dialog_->WordCount = 27;
    ShowDialog();
    ImportFile(Path("lesson.tmw"));
    QCOMPARE(GridWords(), expected);
    QCOMPARE(dialog_->Ver2Loaded, 1);
    QCOMPARE(dialog_->DataFileName, Bytes("lesson.tmw"));
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("lesson.tmw"));
    QCOMPARE(dialog_->WordTable, NumberedGrid("table"));
    QCOMPARE(dialog_->WordCount, 27);
}

void TestDataFileCommands::importThenSaveNames() {
    // The sample list of the earlier version, as it is shipped.
    const QString sample = QStringLiteral(TANGOMASU_SOURCE_DIR "/app/samples/Tangomasu-sample.tmw");
    QVERIFY(QFile::copy(sample, Path("lesson.tmw")));
    ShowDialog();
    ImportFile(Path("lesson.tmw"));
    QCOMPARE(dialog_->Ver2Loaded, 1);
    QVERIFY(CountWords(GridWords()) >= 25);
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("lesson.tmw"));

    // The save proposes the data file's name...
    SaveFile(Path("words"));
    QCOMPARE(lastRun_.dialogs.at(0).name, QStringLiteral("lesson.tmd"));
    QCOMPARE(dialog_->DataFileName, Bytes("words"));
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("words"));
    QVERIFY(QFile::exists(Path("words")));
    // ...and so does every later save while the list counts as imported.
    SaveFile(Path("x.html"));
    QCOMPARE(lastRun_.dialogs.at(0).name, QStringLiteral("words.tmd"));
    QCOMPARE(dialog_->DataFileName, Bytes("x.html"));
    QCOMPARE(ProposedSaveName(), QStringLiteral("x.tmd"));
    QCOMPARE(dialog_->Ver2Loaded, 1);

    // Clear all ends it.
    Press(dialog_->BitBtn3, {[](QWidget* modal, ModalRun&) {
              if (auto* yes = modal->findChild<QAbstractButton*>(QStringLiteral("Yes")))
                  yes->click();
          }});
    QCOMPARE(dialog_->Ver2Loaded, 0);
    FillGrid(NumberedGrid(""));
    QCOMPARE(ProposedSaveName(), QStringLiteral("NewFile1.tmd"));
}

void TestDataFileCommands::openAfterImportKeepsVer2Loaded_data() {
    QTest::addColumn<bool>("imported");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("after an import") << true << "list.tmd";
    QTest::newRow("without an import") << false << "list.txt";
}

void TestDataFileCommands::openAfterImportKeepsVer2Loaded() {
    QFETCH(bool, imported);
    QFETCH(QString, proposed);
    WriteRaw(Path("lesson.tmw"), CrLfLines({"\"a\"", "\"b\"", "\"ha\"", "\"hb\""}));
    const WordGrid list = NumberedGrid("txt");
    WriteList(Path("list.txt"), list);
    ShowDialog();
    if (imported)
        ImportFile(Path("lesson.tmw"));
    QCOMPARE(dialog_->Ver2Loaded, imported ? 1 : 0);
    // A name without the data files' extension is chosen with the all-files entry.
    OpenFile(Path("list.txt"), 2);
    QCOMPARE(GridWords(), list);
    QCOMPARE(dialog_->Ver2Loaded, imported ? 1 : 0);
    QCOMPARE(dialog_->DataFileName, Bytes("list.txt"));
    QCOMPARE(ProposedSaveName(), proposed);
}

void TestDataFileCommands::cancelledCommandsChangeNothing() {
    WriteRaw(Path("lesson.tmw"), CrLfLines({"\"a\"", "\"b\"", "\"ha\"", "\"hb\""}));
    FillGrid(NumberedGrid("keep"));
    ShowDialog();
    Press(dialog_->SpeedButton2, {CancelFileDialog(0, Path("lesson.tmw"))});
    Press(dialog_->SpeedButton1, {CancelFileDialog(0, Path("lesson.tmw"))});
    Press(dialog_->SpeedButton3, {CancelFileDialog(0, QStringLiteral("cancelled.tmd"))});
    QCOMPARE(GridWords(), NumberedGrid("keep"));
    QCOMPARE(dialog_->Ver2Loaded, 0);
    QCOMPARE(dialog_->DataFileName, Bytes("NewFile1.tmd"));
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("NewFile1.tmd"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{QStringLiteral("lesson.tmw")});
    QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("cancelled.tmd"))));
}

void TestDataFileCommands::cancelledSaveAfterImportRenamesOnlyTheName() {
    WriteRaw(Path("lesson.tmw"), CrLfLines({"\"a\"", "\"b\"", "\"ha\"", "\"hb\""}));
    FillGrid(NumberedGrid(""));
    ShowDialog();
    ImportFile(Path("lesson.tmw"));
    QCOMPARE(ProposedSaveName(), QStringLiteral("lesson.tmd"));
    QCOMPARE(dialog_->DataFileName, Bytes("lesson.tmd"));
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("lesson.tmw"));
    QCOMPARE(dialog_->Ver2Loaded, 1);
    // A second cancelled save renames nothing further.
    QCOMPARE(ProposedSaveName(), QStringLiteral("lesson.tmd"));
    QCOMPARE(dialog_->DataFileName, Bytes("lesson.tmd"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{QStringLiteral("lesson.tmw")});
}

void TestDataFileCommands::mainWindowCaptionAtTheNextGame() {
    WriteRaw(Path("lesson.tmw"), CrLfLines({"\"a\"", "\"b\"", "\"ha\"", "\"hb\""}));
    // The main window is given this test's dialog, as the program entry gives it the real one.
    TTangomasuData* const dialog = dialog_.release();
    auto window = std::make_unique<TTangomasuMain>(
        [] { return std::make_unique<SilentPlayer>(); }, std::make_unique<RandomGenerator>(),
        [dialog](QWidget* owner) {
            dialog->setParent(owner, dialog->windowFlags());
            return dialog;
        });
    QPointer<TTangomasuData> owned(dialog);
    Application().MainForm = window.get();
    const auto forget = qScopeGuard([] { Application().MainForm = nullptr; });
    QCOMPARE(window->TangomasuData(), dialog);
    for (int row = 1; row <= kWordRows; ++row) {
        dialog->StringGrid1->SetCells(1, row, NumberedGrid("").Words[row]);
        dialog->StringGrid1->SetCells(2, row, NumberedGrid("").Hints[row]);
    }
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCOMPARE(window->windowTitle(), QStringLiteral("Tangomasu"));

    // Start a game; in the data dialog import lesson.tmw, cancel a save, then OK.
    ModalAnswers answers({PressInDataDialog("SpeedButton1"), Choose(Path("lesson.tmw")),
                          PressInDataDialog("SpeedButton3"), CancelFileDialog(),
                          PressInDataDialog("BitBtn1")});
    QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
    CHECK_ANSWERS(answers, 5);
    QCOMPARE(answers->dialogs.at(1).name, QStringLiteral("lesson.tmd"));
    QCOMPARE(window->Game.GameState, int(Playing));
    QCOMPARE(window->windowTitle(), QStringLiteral("Tangomasu-lesson.tmd"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("lesson.tmw"));
    // The two imported words in rows 1..2, the rest of the list as it was.
    QCOMPARE(dialog->WordTable.Words[1], Bytes("a"));
    QCOMPARE(dialog->WordTable.Hints[2], Bytes("hb"));
    QCOMPARE(dialog->WordCount, 40);
    // The dialog goes with the window that owns it.
    window.reset();
    QVERIFY(owned.isNull());
}

// --- Files that cannot be read or written ---

void TestDataFileCommands::errorBoxes_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("chosen"); // relative to the test's folder
    QTest::addColumn<bool>("becomesFolder");
    QTest::addColumn<int>("writeFault");
    QTest::addColumn<Bytes>("message");

    const Bytes notFound = "ﾌｧｲﾙが見つかりません."_sj;
    const Bytes badName = "不正なﾌｧｲﾙ名です."_sj;
    const Bytes denied = "ﾌｧｲﾙへのｱｸｾｽが拒否されました."_sj;
    // The open and the import fail alike, each on its own kind of file.
    for (const auto& [command, list] : {std::pair{"open", "list.tmd"}, {"import", "lesson.tmw"}}) {
        const QString extension = QString::fromLatin1(list).right(4);
        QTest::addRow("%s: missing file", command)
            << command << "missing" + extension << false << 0 << notFound;
        QTest::addRow("%s: missing folder", command)
            << command << QStringLiteral("nowhere/") + list << false << 0 << badName;
        QTest::addRow("%s: a folder", command)
            << command << "folder" + extension << true << 0 << denied;
    }
    QTest::newRow("save: missing folder") << "save"
                                          << "nowhere/list.tmd" << false << 0 << badName;
    QTest::newRow("save: a folder") << "save"
                                    << "folder.tmd" << true << 0 << denied;
    // A message that ends in ")" gets no full stop.
    QTest::newRow("save: full device")
        << "save"
        << "full.tmd" << false << kDiskFullError << Bytes("I/O ｴﾗｰ (112)"_sj);
}

void TestDataFileCommands::errorBoxes() {
    QFETCH(QString, command);
    QFETCH(QString, chosen);
    QFETCH(bool, becomesFolder);
    QFETCH(int, writeFault);
    QFETCH(Bytes, message);

    FillGrid(NumberedGrid("keep"));
    dialog_->DataFileName = "before.tmd";
    ShowDialog();
    QAbstractButton* button = command == "open"     ? dialog_->SpeedButton2
                              : command == "import" ? dialog_->SpeedButton1
                                                    : dialog_->SpeedButton3;
    {
        std::unique_ptr<WriteFaultScope> fault;
        if (writeFault)
            fault = std::make_unique<WriteFaultScope>(writeFault);
        Press(button, {Choose(Path(chosen), 0, becomesFolder), PressEnterOnBox()});
    }
    QCOMPARE(lastRun_.boxes.size(), std::size_t(1));
    QCOMPARE(lastRun_.boxes[0].title, QStringLiteral("Tangomasu"));
    QCOMPARE(lastRun_.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(lastRun_.boxes[0].text, Q(message));
    // The name and the caption changed before the file was tried; the grid did not.
    const Bytes name = FilePathFromQString(chosen).FileName();
    QCOMPARE(dialog_->DataFileName, name);
    QCOMPARE(dialog_->windowTitle(), Q(name));
    QCOMPARE(dialog_->Ver2Loaded, command == "import" ? 1 : 0);
    WordGrid expected = NumberedGrid("keep");
    if (command == "save")
        RemoveDuplicatesAndPack(expected);
    QCOMPARE(GridWords(), expected);
    QVERIFY(dialog_->isVisible());
    // A failed save leaves no file and no temporary file behind.
    if (command == "save" && !becomesFolder)
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestDataFileCommands::failedSaveKeepsTheOldFile() {
    FillGrid(NumberedGrid("first"));
    ShowDialog();
    SaveFile(Path("list.tmd"));
    const QByteArray before = ReadRaw(Path("list.tmd"));
    QCOMPARE(before.count("\r\n"), 80);

    FillGrid(NumberedGrid("second"));
    {
        WriteFaultScope fault(kDiskFullError);
        Press(dialog_->SpeedButton3, {Choose(Path("list.tmd")), PressEnterOnBox()});
    }
    QCOMPARE(lastRun_.boxes.at(0).text, Q("I/O ｴﾗｰ (112)"_sj));
    QCOMPARE(ReadRaw(Path("list.tmd")), before);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("list.tmd")});
    // Once the device has room the same save goes through.
    SaveFile(Path("list.tmd"));
    QCOMPARE(ReadDataFile(FilePathFromQString(Path("list.tmd"))), NumberedGrid("second"));
}

// --- The filters and what the dialogs remember ---

void TestDataFileCommands::filterEntriesAsShown() {
    FillGrid(NumberedGrid(""));
    ShowDialog();
    const QStringList dataEntries{Q("TangomasuData(*.tmd) "_sj), Q("すべてのﾌｧｲﾙ(*.*)"_sj)};
    const QStringList ver2Entries{Q("Tangomasu2Data(*.tmw) "_sj), Q("すべてのﾌｧｲﾙ(*.*)"_sj)};

    Press(dialog_->SpeedButton2, {CancelFileDialog()});
    QCOMPARE(lastRun_.dialogs.at(0).filterItems, dataEntries);
    QCOMPARE(lastRun_.dialogs.at(0).filterIndex, 1);
    QCOMPARE(lastRun_.dialogs.at(0).modelFilters, QStringList{QStringLiteral("*.tmd")});
    Press(dialog_->SpeedButton1, {CancelFileDialog()});
    QCOMPARE(lastRun_.dialogs.at(0).filterItems, ver2Entries);
    QCOMPARE(lastRun_.dialogs.at(0).modelFilters, QStringList{QStringLiteral("*.tmw")});
    Press(dialog_->SpeedButton3, {CancelFileDialog()});
    QCOMPARE(lastRun_.dialogs.at(0).filterItems, dataEntries);
    QCOMPARE(lastRun_.dialogs.at(0).filterIndex, 1);

    // The all-files entry lists every file, names without a dot included.
    WriteRaw(Path("nodot"), "x\r\n");
    OpenFile(Path("nodot"), 2);
    Press(dialog_->SpeedButton2, {CancelFileDialog()});
    QCOMPARE(lastRun_.dialogs.at(0).filterIndex, 2);
    QCOMPARE(lastRun_.dialogs.at(0).filterItems, dataEntries);
    QCOMPARE(lastRun_.dialogs.at(0).modelFilters, QStringList{QStringLiteral("*")});
}

void TestDataFileCommands::filterMemory() {
    WriteList(Path("a.tmd"), NumberedGrid(""));
    WriteRaw(Path("b.tmw"), "");
    FillGrid(NumberedGrid(""));
    ShowDialog();

    // A cancelled use forgets the entry chosen in it.
    Press(dialog_->SpeedButton2, {CancelFileDialog(2)});
    Press(dialog_->SpeedButton2, {CancelFileDialog()});
    QCOMPARE(lastRun_.dialogs.at(0).filterIndex, 1);

    // OpenDialog1 remembers the entry by its place, for the open and the import alike.
    OpenFile(Path("a.tmd"), 2);
    Press(dialog_->SpeedButton1, {CancelFileDialog()});
    QCOMPARE(lastRun_.dialogs.at(0).filterIndex, 2);
    QCOMPARE(lastRun_.dialogs.at(0).filterItems.at(1), Q("すべてのﾌｧｲﾙ(*.*)"_sj));
    ImportFile(Path("b.tmw"), 1);
    Press(dialog_->SpeedButton2, {CancelFileDialog()});
    QCOMPARE(lastRun_.dialogs.at(0).filterIndex, 1);
    QCOMPARE(lastRun_.dialogs.at(0).filterItems.at(0), Q("TangomasuData(*.tmd) "_sj));

    // SaveDialog1 has its own memory.
    OpenFile(Path("a.tmd"), 2);
    Press(dialog_->SpeedButton3, {CancelFileDialog()});
    QCOMPARE(lastRun_.dialogs.at(0).filterIndex, 1);
    SaveFile(Path("c.tmd"), 2);
    Press(dialog_->SpeedButton3, {CancelFileDialog()});
    QCOMPARE(lastRun_.dialogs.at(0).filterIndex, 2);
    // The proposed name keeps its own extension whatever entry is preselected.
    QCOMPARE(lastRun_.dialogs.at(0).name, QStringLiteral("c.tmd"));
    QCOMPARE(lastRun_.dialogs.at(0).modelFilters, QStringList{QStringLiteral("*")});
    Press(dialog_->SpeedButton2, {CancelFileDialog()});
    QCOMPARE(lastRun_.dialogs.at(0).filterIndex, 2);
}

void TestDataFileCommands::openDialogProposesItsLastPath() {
    QVERIFY(QDir(dir_->path()).mkpath("lists"));
    const QString list = Path("lists/a.tmd");
    WriteRaw(list, CrLfLines({"w1"}));
    WriteRaw(Path("b.tmw"), CrLfLines({"\"x\"", "\"y\""}));
    ShowDialog();

    // Before any use: the working folder and no name.
    Press(dialog_->SpeedButton2, {CancelFileDialog()});
    QCOMPARE(lastRun_.dialogs.at(0).folder, QDir::current().absolutePath());
    QCOMPARE(lastRun_.dialogs.at(0).name, QString());

    OpenFile(list);
    for (QAbstractButton* button : {dialog_->SpeedButton2, dialog_->SpeedButton1}) {
        Press(button, {CancelFileDialog(0, QStringLiteral("typed but cancelled"))});
        QCOMPARE(lastRun_.dialogs.at(0).folder, QDir(dir_->path()).filePath("lists"));
        QCOMPARE(lastRun_.dialogs.at(0).name, QStringLiteral("a.tmd"));
    }
    // The import's choice is the open's next proposal too.
    ImportFile(Path("b.tmw"));
    Press(dialog_->SpeedButton2, {CancelFileDialog()});
    QCOMPARE(lastRun_.dialogs.at(0).folder, QDir(dir_->path()).absolutePath());
    QCOMPARE(lastRun_.dialogs.at(0).name, QStringLiteral("b.tmw"));
    // A name that was not there is still proposed (its open failed).
    Press(dialog_->SpeedButton2, {Choose(Path("lists/gone.tmd")), PressEnterOnBox()});
    Press(dialog_->SpeedButton2, {CancelFileDialog()});
    QCOMPARE(lastRun_.dialogs.at(0).folder, QDir(dir_->path()).filePath("lists"));
    QCOMPARE(lastRun_.dialogs.at(0).name, QStringLiteral("gone.tmd"));

    // Clear all empties the proposal; the folder stays.
    Press(dialog_->BitBtn3, {[](QWidget* modal, ModalRun&) {
              if (auto* yes = modal->findChild<QAbstractButton*>(QStringLiteral("Yes")))
                  yes->click();
          }});
    Press(dialog_->SpeedButton1, {CancelFileDialog()});
    QCOMPARE(lastRun_.dialogs.at(0).name, QString());
    QCOMPARE(lastRun_.dialogs.at(0).folder, QDir(dir_->path()).filePath("lists"));
}

void TestDataFileCommands::completionListGoesWithTheDialog() {
    const WordGrid list = NumberedGrid("");
    WriteList(Path("first.tmd"), list);
    WriteList(Path("Tangomasu-list.tmd"), list);
    ShowDialog();
    OpenFile(Path("first.tmd")); // the next open starts in that folder

    Press(dialog_->SpeedButton2,
          {TypeWithCompletionAndEnter(QStringLiteral("Tangomasu-list.tmd"))});
    QCOMPARE(Q(dialog_->DataFileName), QStringLiteral("Tangomasu-list.tmd"));
    QCOMPARE(GridWords(), list);
    // Nothing is left up to take the next click: no popup, and the list itself is hidden.
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QCompleter* completer =
        dialog_->OpenDialog1()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->completer();
    QVERIFY(!completer->popup()->isVisible());
}

void TestDataFileCommands::saveDialogFolder() {
    QVERIFY(QDir(dir_->path()).mkpath("lists"));
    QVERIFY(QDir(dir_->path()).mkpath("saved"));
    const WordGrid list = NumberedGrid("");
    WriteList(Path("lists/a.tmd"), list);
    FillGrid(list);
    ShowDialog();

    // Before any use: the working folder, the name the list has.
    QCOMPARE(ProposedSaveName(), QStringLiteral("NewFile1.tmd"));
    QCOMPARE(lastRun_.dialogs.at(0).folder, QDir::current().absolutePath());
    // After an open: that file's folder and name.
    OpenFile(Path("lists/a.tmd"));
    QCOMPARE(ProposedSaveName(), QStringLiteral("a.tmd"));
    QCOMPARE(lastRun_.dialogs.at(0).folder, QDir(dir_->path()).filePath("lists"));
    // After a save elsewhere: there; the open still proposes its own last file.
    SaveFile(Path("saved/b.tmd"));
    QCOMPARE(ProposedSaveName(), QStringLiteral("b.tmd"));
    QCOMPARE(lastRun_.dialogs.at(0).folder, QDir(dir_->path()).filePath("saved"));
    Press(dialog_->SpeedButton2, {CancelFileDialog()});
    QCOMPARE(lastRun_.dialogs.at(0).folder, QDir(dir_->path()).filePath("lists"));
    QCOMPARE(lastRun_.dialogs.at(0).name, QStringLiteral("a.tmd"));
    // A save into a folder that was not there keeps the last real folder.
    Press(dialog_->SpeedButton3, {Choose(Path("nowhere/c.tmd")), PressEnterOnBox()});
    QCOMPARE(ProposedSaveName(), QStringLiteral("c.tmd"));
    QCOMPARE(lastRun_.dialogs.at(0).folder, QDir(dir_->path()).filePath("saved"));
}

void TestDataFileCommands::cutOffSaveOfferedBack_data() {
    QTest::addColumn<bool>("atStart"); // else at the open of the file
    QTest::addColumn<bool>("yes");
    QTest::newRow("at the open, put back") << false << true;
    QTest::newRow("at the open, left") << false << false;
    QTest::newRow("at the start, put back") << true << true;
    QTest::newRow("at the start, left") << true << false;
}

// A list torn by an in-place save that failed half-way and could not put the old contents
// back (as one cut off by a kill): the question names both files; はい puts the old list
// back, いいえ leaves all as it is, to be asked again.
void TestDataFileCommands::cutOffSaveOfferedBack() {
    QFETCH(bool, atStart);
    QFETCH(bool, yes);
    const WordGrid old = NumberedGrid("old");
    WriteList(Path("a.tmd"), old);
    const QByteArray oldBytes = ReadRaw(Path("a.tmd"));
    std::filesystem::create_hard_link(Path("a.tmd").toStdString(), Path("b.tmd").toStdString());
    atomicfile_testing::FailWritesWith(ENOSPC, 100);
    atomicfile_testing::FailRestoresWith(EIO);
    try {
        WriteDataFile(FilePathFromQString(Path("a.tmd")), NumberedGrid("new"));
    } catch (const PlatformError&) {
    }
    atomicfile_testing::FailWritesWith(0);
    atomicfile_testing::FailRestoresWith(0);
    const QByteArray torn = ReadRaw(Path("a.tmd"));
    QVERIFY(torn != oldBytes);
    const std::vector<LeftoverSave> saves = LeftoverSavesOf(FilePathFromQString(Path("a.tmd")));
    QCOMPARE(saves.size(), std::size_t{1});
    ShowDialog();

    const Qt::Key key = yes ? Qt::Key_Return : Qt::Key_Escape;
    if (atStart) {
        ModalAnswers answers({PressEnterOnBox(key)});
        OfferLeftoverSaves(dialog_.get());
        QVERIFY(answers.Finished());
        lastRun_ = *answers;
    } else {
        Press(dialog_->SpeedButton2, {Choose(Path("a.tmd")), PressEnterOnBox(key)});
        QCOMPARE(ReadDataFile(FilePathFromQString(Path("a.tmd"))), GridWords());
    }
    QCOMPARE(lastRun_.boxes.size(), std::size_t{1});
    QCOMPARE(lastRun_.boxes[0].title, Q("確認"_sj));
    QCOMPARE(lastRun_.boxes[0].text,
             Q(saves[0].target.DisplayText() +
               " への保存が途中で終わっています。元のﾌｧｲﾙの内容は "_sj +
               saves[0].copy.DisplayText() + " に残してあります。元に戻しますか"_sj));
    QCOMPARE(ReadRaw(Path("a.tmd")), yes ? oldBytes : torn);
    QCOMPARE(LeftoverSaves().size(), static_cast<std::size_t>(yes ? 0 : 1));
    if (!yes)
        PutBack(saves[0]); // nothing of the test left in the state folder
}

void TestDataFileCommands::saveTakesTheNamedFileHoweverItWasNamed_data() {
    QTest::addColumn<int>("filterIndex");
    QTest::newRow("all files") << 2;
    QTest::newRow("data files") << 1;
}

// The save dialog proposes the file opened last, selected in its list; a name set through the
// accessibility interface is the one saved, and the caption follows it.
void TestDataFileCommands::saveTakesTheNamedFileHoweverItWasNamed() {
    QFETCH(int, filterIndex);
    const WordGrid list = NumberedGrid("");
    WriteList(Path("a.tmd"), list);
    const QByteArray before = ReadRaw(Path("a.tmd"));
    ShowDialog();
    OpenFile(Path("a.tmd"));
    Grid()->SetCells(2, 1, "changed");
    Press(dialog_->SpeedButton3, {NameThroughAccessibility(QStringLiteral("b.tmd"), filterIndex)});
    QCOMPARE(ReadRaw(Path("a.tmd")), before);
    QCOMPARE(ReadDataFile(FilePathFromQString(Path("b.tmd"))), GridWords());
    QCOMPARE(dialog_->DataFileName, Bytes("b.tmd"));
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("b.tmd"));
}

TANGOMASU_GUI_TEST_MAIN(TestDataFileCommands)
#include "tst_datafilecommands.moc"
