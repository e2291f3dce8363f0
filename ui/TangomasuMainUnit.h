// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main game window: the board of 25 cells, the answer box and its buttons, the hint
// memo, the pictures, the toolbar, the menu and the status line. Its handlers carry out the
// game's steps; the rules themselves are in GameRules and SoundCues, and an answer is judged by
// GameRules::Answer alone, whose result the window applies. It is given its media players, its
// random source and its data dialog.

#include "core/game/GameRules.h"
#include "core/game/OneBased.h"
#include "core/game/Random.h"
#include "core/game/SoundCues.h"

#include <QMainWindow>
#include <QMargins>
#include <functional>
#include <initializer_list>
#include <memory>

class QAction;
class QMenu;
class QPlainTextEdit;
class QScrollArea;
class TAboutBoxDlg;
class TAnnouncer;
class TBitBtn;
class TEdit;
class TImage;
class TPanel;
class TSpeedButton;
class TStatusBar;
class TTangomasuData;

class TTangomasuMain : public QMainWindow {
    Q_OBJECT
public:
    // Makes the data dialog, owned by `owner` (the main window, so that the keyboard returns
    // to the game when it closes).
    using DataDialogFactory = std::function<TTangomasuData*(QWidget* owner)>;

    // Where the five players are opened. Automatic: the real players on a worker thread, so
    // that the window is painted meanwhile; stand-in players at once, so that a test sees
    // every step in order.
    enum class CueSetUp { Automatic, OnWorkerThread, AtOnce };

    // `players` makes the five media players (the real ones when empty); tests pass recording
    // players. `random` replaces the clock-seeded generator. `dataDialog` makes the data
    // dialog (the real one when empty).
    explicit TTangomasuMain(SoundCues::PlayerFactory players = {},
                            std::unique_ptr<RandomGenerator> random = {},
                            DataDialogFactory dataDialog = {}, QWidget* parent = nullptr,
                            CueSetUp cueSetUp = CueSetUp::Automatic);
    ~TTangomasuMain() override;

    void FormCreate();
    void BitBtn1Click();      // answer
    void BitBtn2Click();      // clear the answer
    void SpeedButton1Click(); // start a game
    void SpeedButton2Click(); // quit
    void BitBtn3Click();      // hints
    void About1Click();
    void Contents1Click();
    void SearchforHelpOn1Click();
    void HowtoUseHelp1Click();

    TEdit* Edit1;
    // Panel1 .. Panel25 are the board's cells: CellPanels below. Panel26 .. Panel28 and the
    // free centre Panel13 are reached by name through the functions below.
    TBitBtn* BitBtn1;
    TBitBtn* BitBtn2;
    TBitBtn* BitBtn3;
    TStatusBar* StatusBar1;
    TSpeedButton* SpeedButton1;
    TSpeedButton* SpeedButton2;
    TImage* Image1;
    TImage* Image2;
    QPlainTextEdit* Memo1;
    TImage* Image3;
    QMenuBar* MainMenu1;
    QMenu* File1;
    QAction* New1;
    QAction* N1;
    QAction* Exit1;
    QMenu* Help1;
    QAction* Contents1;
    QAction* SearchforHelpOn1;
    QAction* About1;
    QAction* HowtoUseHelp1;
    TAboutBoxDlg* AboutBoxDlg1;

    TPanel* Panel13() const { return CellPanels[kFreeCell]; } // the free centre
    TPanel* Panel26() const { return panel26_; }              // the toolbar
    TPanel* Panel27() const { return panel27_; }              // the attempt label
    TPanel* Panel28() const { return panel28_; }              // the reach banner

    GameRules Game;
    SoundCues Cues;
    // The 25 cells, looked up by name when the window is created; every later access to a
    // cell goes through them.
    OneBased<TPanel*, kCellCount> CellPanels;
    OneBased<Bytes, 10> MemoLines; // the hint memo's ten lines

    // The data dialog the start command shows. It is made at its first use, the first start
    // command, since building it (a grid of 123 cells) need not delay the first sight of the
    // game; then it lives as long as this window, and its grid keeps the list between games.
    TTangomasuData* TangomasuData();

    const Bytes& Caption() const { return caption_; }
    // The message of the cues that could not be opened at creation (empty when all opened);
    // it is shown once the window is on screen. Waits for a set-up still running.
    const Bytes& SoundSetupMessage() { return Cues.FinishPreparing(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreateMenu();
    void SetCaption(const Bytes& caption);
    void SetStatus(const Bytes& text);
    static void Show(std::initializer_list<QWidget*> controls);
    // Hides the controls; the window keeps the keyboard when the focus was on one of them.
    void Hide(std::initializer_list<QWidget*> controls);
    // The cells as a new window has them: empty, blue and hidden; the free centre red.
    void ClearCells();
    void ClearAttemptLabel();
    void ShowMemoLines();
    // What a screen reader hears and finds beyond the screen itself.
    void ShowAnnounced(QWidget* banner, const Bytes& textEquivalent);
    void DescribeCells();
    QSize LayoutClientSize() const;
    void FitToFrame();
    void UpdateScrollRange();
    void CuesPrepared();
    void ShowSoundSetupBox();

    TPanel* panel26_;
    TPanel* panel27_;
    TPanel* panel28_;
    std::unique_ptr<RandomGenerator> random_;
    DataDialogFactory makeDataDialog_;
    TTangomasuData* dataDialog_ = nullptr; // owned by this window once made
    QScrollArea* scrollArea_;
    TAnnouncer* announcer_;
    QWidget* client_;
    QWidget* board_; // holds the 25 cells
    Bytes caption_;
    Bytes soundSetupMessage_;
    bool cuesOnWorker_;
    bool cuesPrepared_ = false;
    bool shownBefore_ = false;
    bool placed_ = false; // the frame has been looked for and the window fitted to it
    bool soundSetupShown_ = false;
    bool frameMayFollow_ = false; // a window manager frames the window only once it is mapped
    int framePolls_ = 0;
    QMargins fittedFrame_; // the frame the window was last fitted to
};
