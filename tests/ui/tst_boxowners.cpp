// SPDX-License-Identifier: GPL-3.0-or-later
// Every dialog and message box the game shows belongs to the window it was opened from: the
// main window, or the data dialog for its own boxes and file dialogs. A window system keeps a
// window above its owner by that link (X11's WM_TRANSIENT_FOR, Wayland's xdg_toplevel parent);
// a box without one stands alone, and on Wayland the compositor may put it anywhere. The link
// is read where Qt hands it to the window system: the box's QWindow and its transientParent().
// Runs offscreen, and on a Weston with the Wayland plugin (display_boxowners_wayland).

#include "tests/support/ModalBoxes.h"
#include "tests/support/SilentPlayer.h"
#include "ui/TangomasuDataUnit.h"
#include "ui/TangomasuMainUnit.h"
#include "ui/Application.h"
#include "ui/help/HelpViewer.h"
#include "core/files/PlatformError.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/Widgets.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A player whose file cannot be opened: the start-up box is certain.
class MissingFilePlayer : public CuePlayer {
public:
    void Open(const FilePath&) override { throw PlatformError("file not found"); }
    void Stop() override {}
    void Rewind() override {}
    void Play() override {}
};

// What a box showed of its owner while it was up.
struct Ownership {
    bool seen = false;
    QString what;                 // its class and title, for the failure message
    QWindow* transient = nullptr; // the window it is kept above
    QWidget* ownerWindow = nullptr;
};

Ownership Read(QWidget* box) {
    Ownership seen;
    seen.seen = true;
    seen.what = QString::fromLatin1(box->metaObject()->className()) + QStringLiteral(" \"") +
                box->windowTitle() + QLatin1Char('"');
    seen.transient = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
    seen.ownerWindow = box->parentWidget() ? box->parentWidget()->window() : nullptr;
    return seen;
}

QString Describe(const QWindow* window) {
    return window ? window->title() : QStringLiteral("(none)");
}

// Reads the next modal box that appears (other than `notThis`) and closes it. Every command
// below goes through the real button or menu item, so through the handler's guard too.
void ReadAndClose(Ownership* seen, QWidget* notThis = nullptr) {
    WhenModalAppears(
        [seen](QWidget* box) {
            *seen = Read(box);
            if (auto* dialog = qobject_cast<QDialog*>(box))
                dialog->reject();
            else
                box->close();
        },
        nullptr, notThis);
}

enum class Owner { Main, Data };

} // namespace

class BoxOwnersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TTangomasuMain> main_;
    QTemporaryDir folder_;

    TTangomasuData* Data() { return main_->TangomasuData(); }

    void FillGrid(int count) {
        for (int row = 1; row <= 40; ++row)
            Data()->StringGrid1->SetCells(1, row,
                                          row <= count ? "word" + std::to_string(row) : Bytes());
    }

    // Runs `inside` while the data dialog is up, then leaves the dialog with Cancel.
    void WithDataDialog(std::function<void(TTangomasuData*)> inside) {
        WhenModalAppears([inside](QWidget* box) {
            auto* data = qobject_cast<TTangomasuData*>(box);
            if (data) {
                inside(data);
                data->reject();
            }
        });
        main_->SpeedButton1->click();
    }

    void Verify(const Ownership& seen, QWidget* owner) {
        QVERIFY2(seen.seen, "the box did not appear");
        QVERIFY(owner->windowHandle());
        QVERIFY2(seen.transient == owner->windowHandle(),
                 qPrintable(seen.what + QStringLiteral(" is kept above ") +
                            Describe(seen.transient) + QStringLiteral(", not above ") +
                            Describe(owner->windowHandle())));
        QCOMPARE(seen.ownerWindow, owner);
    }

private slots:
    void initTestCase() {
        qInfo("on the %s platform", qPrintable(QGuiApplication::platformName()));
        Application().Title = "Tangomasu";
        Application().HelpFile = "Tangomasu.hlp";
        main_ = std::make_unique<TTangomasuMain>([] { return std::make_unique<SilentPlayer>(); });
        Application().MainForm = main_.get();
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    }

    void cleanupTestCase() {
        delete HelpViewer::Window();
        delete HelpViewer::TopicsDialog();
        Application().MainForm = nullptr;
        main_.reset();
    }

    void init() { QVERIFY(folder_.isValid()); }

    // The box that tells of sounds that could not be opened, shown as the window comes up.
    void startUpBox() {
        TTangomasuMain window([] { return std::make_unique<MissingFilePlayer>(); });
        QVERIFY(!window.SoundSetupMessage().empty());
        Ownership seen;
        ReadAndClose(&seen);
        window.show();
        QTRY_VERIFY(seen.seen);
        Verify(seen, &window);
    }

    void modalBoxes_data() {
        QTest::addColumn<int>("row");
        for (int row = 0; row < int(Cases().size()); ++row)
            QTest::newRow(Cases()[row].name) << row;
    }

    void modalBoxes() {
        QFETCH(int, row);
        const Case& box = Cases()[row];
        Ownership seen;
        if (box.owner == Owner::Main) {
            ReadAndClose(&seen);
            box.open(*this, nullptr);
            Verify(seen, main_.get());
        } else {
            QWidget* data = nullptr;
            WithDataDialog([&](TTangomasuData* dialog) {
                data = dialog;
                ReadAndClose(&seen, dialog);
                box.open(*this, dialog);
            });
            QVERIFY2(data, "the data dialog did not appear");
            Verify(seen, data);
        }
    }

    // The data dialog itself belongs to the main window.
    void dataDialog() {
        Ownership seen;
        WithDataDialog([&](TTangomasuData* dialog) { seen = Read(dialog); });
        Verify(seen, main_.get());
    }

    // A file command that fails shows the error box over the data dialog, not over the game.
    void fileErrorBox() {
        const QString missing = folder_.filePath(QStringLiteral("no-such-folder/list.tmd"));
        Ownership seen;
        QWidget* data = nullptr;
        WithDataDialog([&](TTangomasuData* dialog) {
            data = dialog;
            WhenModalAppears(
                [&, dialog](QWidget* box) {
                    auto* files = qobject_cast<QFileDialog*>(box);
                    if (!files)
                        return;
                    ReadAndClose(&seen, dialog);
                    files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(missing);
                    static_cast<QDialog*>(files)->accept(); // as the Open button does
                },
                nullptr, dialog);
            dialog->SpeedButton2->click();
        });
        QVERIFY(data);
        Verify(seen, data);
        QVERIFY2(seen.what.contains(QStringLiteral("QMessageBox")), qPrintable(seen.what));
    }

    // The help window and the topics dialog stay up beside the game: above it, but theirs.
    void helpWindows_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("contents") << 0;
        QTest::newRow("topics") << 1;
        QTest::newRow("help on help") << 2;
    }

    void helpWindows() {
        QFETCH(int, command);
        QWidget* shown = nullptr;
        switch (command) {
        case 0:
            main_->Contents1->trigger();
            shown = HelpViewer::Window();
            break;
        case 1:
            main_->SearchforHelpOn1->trigger();
            shown = HelpViewer::TopicsDialog();
            break;
        default:
            main_->HowtoUseHelp1->trigger();
            shown = HelpViewer::Window();
            break;
        }
        QVERIFY(shown);
        QTRY_VERIFY(shown->isVisible());
        Verify(Read(shown), main_.get());
        shown->close();
    }

private:
    struct Case {
        const char* name;
        Owner owner;
        std::function<void(BoxOwnersTest&, TTangomasuData*)> open;
    };
    static const std::vector<Case>& Cases();
};

const std::vector<BoxOwnersTest::Case>& BoxOwnersTest::Cases() {
    static const std::vector<Case> cases = {
        {"quit question", Owner::Main,
         [](BoxOwnersTest& t, auto*) { t.main_->SpeedButton2->click(); }},
        {"abandon question", Owner::Main,
         [](BoxOwnersTest& t, auto*) {
             // Only asked while a game is on; the answer (no) leaves it as it was.
             t.main_->Game.GameState = Playing;
             t.main_->SpeedButton1->click();
             t.main_->Game.GameState = Idle;
         }},
        {"About box", Owner::Main, [](BoxOwnersTest& t, auto*) { t.main_->About1->trigger(); }},
        {"too few words", Owner::Data,
         [](BoxOwnersTest& t, TTangomasuData* data) {
             t.FillGrid(3);
             data->BitBtn1->click();
         }},
        {"clear all question", Owner::Data,
         [](BoxOwnersTest&, TTangomasuData* data) { data->BitBtn3->click(); }},
        {"open dialog", Owner::Data,
         [](BoxOwnersTest&, TTangomasuData* data) { data->SpeedButton2->click(); }},
        {"save dialog", Owner::Data,
         [](BoxOwnersTest& t, TTangomasuData* data) {
             t.FillGrid(25);
             data->SpeedButton3->click();
         }},
        {"too few words to save", Owner::Data,
         [](BoxOwnersTest& t, TTangomasuData* data) {
             t.FillGrid(3);
             data->SpeedButton3->click();
         }},
        {"import dialog", Owner::Data,
         [](BoxOwnersTest&, TTangomasuData* data) { data->SpeedButton1->click(); }},
    };
    return cases;
}

TANGOMASU_GUI_TEST_MAIN(BoxOwnersTest)
#include "tst_boxowners.moc"
