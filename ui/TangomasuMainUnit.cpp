// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TangomasuMainUnit.h"

#include "ui/Application.h"
#include "ui/QtText.h"
#include "ui/TangomasuDataUnit.h"
#include "ui/desktop/WindowFrame.h"
#include "ui/desktop/WindowPlace.h"
#include "ui/sound/MediaPlayer.h"
#include "ui/widgets/AboutBox.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/MessageBoxes.h"
#include "ui/widgets/Widgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {

Bytes IdleStatus() {
    return "左のボタンを押すとＴａｎｇｏｍａｓｕが始まります。"_sj;
}

// The pictures' text equivalents: the bingo banner's lettering and the title screen.
Bytes BingoBannerText() {
    return "おめでとう！"_sj;
}
Bytes TitleText() {
    return "Tangomasu タイトル画面"_sj;
}

// The board: cell k at column (k-1) mod 5 and row (k-1) div 5.
QRect CellGeometry(int k) {
    const int column = (k - 1) % 5;
    const int row = (k - 1) / 5;
    return QRect(32 + 88 * column, 68 + 56 * row, 84, 52);
}

// What a screen reader says of a cell: its place on the board, then the word shown there,
// that it is still hidden, or that it is the free centre.
Bytes CellDescription(int k, const Bytes& caption) {
    const Bytes place =
        std::to_string((k - 1) / 5 + 1) + "行目 "_sj + std::to_string((k - 1) % 5 + 1) + "列目 "_sj;
    if (k == kFreeCell)
        return place + "フリー "_sj + caption;
    return place + (caption.empty() ? "まだ隠れています"_sj : caption);
}

SoundCues::PlayerFactory RealPlayers() {
    return [] { return std::make_unique<TMediaPlayer>(); };
}

TTangomasuMain::DataDialogFactory RealDataDialog() {
    return [](QWidget* owner) { return new TTangomasuData(owner); };
}

} // namespace

TTangomasuMain::TTangomasuMain(SoundCues::PlayerFactory players,
                               std::unique_ptr<RandomGenerator> random,
                               DataDialogFactory dataDialog, QWidget* parent, CueSetUp cueSetUp)
    : QMainWindow(parent), Cues(players ? players : RealPlayers()),
      random_(random ? std::move(random) : std::make_unique<RandomGenerator>()),
      makeDataDialog_(dataDialog ? std::move(dataDialog) : RealDataDialog()),
      cuesOnWorker_(cueSetUp == CueSetUp::OnWorkerThread ||
                    (cueSetUp == CueSetUp::Automatic && !players)) {
    setObjectName(QStringLiteral("TangomasuMain"));
    CreateControls();
    CreateMenu();
    FormCreate();
}

TTangomasuMain::~TTangomasuMain() {
    // The worker's last word is addressed to this window: it must have said it before the
    // window goes.
    Cues.FinishPreparing();
}

TTangomasuData* TTangomasuMain::TangomasuData() {
    if (!dataDialog_)
        dataDialog_ = makeDataDialog_(this);
    return dataDialog_;
}

void TTangomasuMain::CreateControls() {
    InstallAccessibleRoles();
    setFont(WindowFont(12));
    SetCaption("Tangomasu");

    scrollArea_ = new QScrollArea(this);
    scrollArea_->setObjectName(QStringLiteral("ClientArea"));
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->setWidgetResizable(true);
    client_ = new QWidget;
    client_->setObjectName(QStringLiteral("Client"));
    scrollArea_->setWidget(client_);
    setCentralWidget(scrollArea_);

    // Pictures first: they lie beneath every other control, Image2 above Image1 and Image3
    // above both.
    Image1 = new TImage("Image1", QStringLiteral("background"), QSize(640, 430), false, client_);
    Image1->setGeometry(0, 32, 630, 377);
    Image2 = new TImage("Image2", QStringLiteral("banner"), QSize(357, 50), false, client_);
    Image2->setGeometry(90, 355, 357, 50);
    Image3 = new TImage("Image3", QStringLiteral("title"), QSize(480, 360), true, client_);
    Image3->setGeometry(80, 40, 481, 361);
    Image3->RenderAhead(); // the title picture is the first thing the idle screen shows
    // The pictures' text equivalents, for a player who cannot see them.
    Image1->setAccessibleName(toQString("背景"_sj));
    Image2->setAccessibleName(toQString(BingoBannerText()));
    Image3->setAccessibleName(toQString(TitleText()));

    Edit1 = new TEdit("Edit1", 12, client_);
    // The answer box has no label on screen; a screen reader still says what it is for.
    Edit1->setAccessibleName(toQString("答え"_sj));
    Edit1->setGeometry(496, 112, 89, 20);

    // The cells, held by the board so that a screen reader finds them as one whole; the
    // board encloses them exactly and draws nothing, so the pictures show between the cells.
    // The creation handler looks the cells up by name.
    board_ = new TControlGroup("Board", "ビンゴの盤"_sj, client_);
    board_->setGeometry(CellGeometry(1) | CellGeometry(kCellCount));
    for (int k = 1; k <= kCellCount; ++k) {
        const QByteArray name = "Panel" + QByteArray::number(k);
        // The cell's name says its place and what it shows; it draws its caption itself.
        auto* panel =
            new TPanel(name.constData(), board_, TPanel::Bevel::Raised, TPanel::CaptionText::Drawn);
        panel->setGeometry(CellGeometry(k).translated(-board_->pos()));
        panel->SetColor(k == kFreeCell ? clr::Red : clr::Blue);
        panel->SetCaptionFont(WindowFont(13, true), clr::Black);
        panel->SetCaption(k == kFreeCell ? Bytes("Tangomasu") : name.toStdString());
    }

    BitBtn1 = new TBitBtn("BitBtn1", "OK", GlyphIcon(QStringLiteral("glyph-ok")), client_);
    BitBtn1->setGeometry(496, 152, 75, 25);
    // Drawn as the window's default button for the whole game; Enter: keyPressEvent. Not
    // auto-default: outside a dialog, an auto-default button that loses the focus forgets that
    // it is the default, so the first click or Tab would take the look away.
    BitBtn1->setAutoDefault(false);
    BitBtn1->setDefault(true);
    BitBtn2 =
        new TBitBtn("BitBtn2", "ｷｬﾝｾﾙ"_sj, GlyphIcon(QStringLiteral("glyph-cancel")), client_);
    BitBtn2->setGeometry(496, 192, 75, 25);
    BitBtn3 = new TBitBtn(
        "BitBtn3", "ﾋﾝﾄ"_sj,
        GlyphIcon(QStringLiteral("glyph-hint"), QStringLiteral("glyph-hint-disabled")), client_);
    BitBtn3->setGeometry(496, 232, 75, 25);

    panel26_ = new TPanel("Panel26", client_);
    Panel26()->setGeometry(0, 0, 640, 33);
    SpeedButton1 = new TSpeedButton(
        "SpeedButton1", "パズルの開始"_sj,
        GlyphIcon(QStringLiteral("glyph-start"), QStringLiteral("glyph-start-disabled")),
        Panel26());
    SpeedButton1->setGeometry(8, 4, 25, 25);
    SpeedButton2 = new TSpeedButton(
        "SpeedButton2", "パズルの終了"_sj,
        GlyphIcon(QStringLiteral("glyph-quit"), QStringLiteral("glyph-quit-disabled")), Panel26());
    SpeedButton2->setGeometry(40, 4, 25, 25);

    panel27_ = new TPanel("Panel27", client_);
    Panel27()->setGeometry(496, 56, 73, 25);
    Panel27()->SetCaptionFont(WindowFont(12), clr::Black);

    Memo1 = new QPlainTextEdit(client_);
    Memo1->setAccessibleName(toQString("ヒント"_sj));
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(496, 272, 89, 129);
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::ClickFocus);
    Memo1->setFont(WindowFont(13));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        QPalette p = Memo1->palette();
        p.setColor(QPalette::Base, clr::Yellow);
        p.setColor(QPalette::Text, clr::Black);
        Memo1->setPalette(p);
    }
    ShowMemoLines();

    panel28_ = new TPanel("Panel28", client_);
    Panel28()->setGeometry(144, 360, 201, 33);
    Panel28()->SetColor(clr::Red);
    Panel28()->SetCaptionFont(WindowFont(16), clr::Yellow);
    Panel28()->SetCaption("リーチだよ。がんばって！"_sj);
    Panel28()->hide();

    StatusBar1 = new TStatusBar("StatusBar1", 400, this);
    StatusBar1->setFixedHeight(22);
    StatusBar1->SetPanelText(0, IdleStatus());
    StatusBar1->SetPanelText(1, "(C) Tangomasu Project");
    setStatusBar(StatusBar1);

    // Only the answer box and the three buttons take the focus by Tab.
    for (QWidget* w : {static_cast<QWidget*>(Panel26()), static_cast<QWidget*>(Panel27())})
        w->setFocusPolicy(Qt::NoFocus);
    SetTabOrder({Edit1, BitBtn1, BitBtn2, BitBtn3});

    ConnectHandler(BitBtn1, &QPushButton::clicked, this, &TTangomasuMain::BitBtn1Click);
    ConnectHandler(BitBtn2, &QPushButton::clicked, this, &TTangomasuMain::BitBtn2Click);
    ConnectHandler(BitBtn3, &QPushButton::clicked, this, &TTangomasuMain::BitBtn3Click);
    ConnectHandler(SpeedButton1, &QToolButton::clicked, this, &TTangomasuMain::SpeedButton1Click);
    ConnectHandler(SpeedButton2, &QToolButton::clicked, this, &TTangomasuMain::SpeedButton2Click);

    AboutBoxDlg1 = new TAboutBoxDlg(this);
    announcer_ = new TAnnouncer(this);

    // The toolbar follows the width; the scroll range follows the controls that are shown.
    client_->installEventFilter(this);
    for (QWidget* control : client_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        control->installEventFilter(this);
    // The board is there while a cell is: a screen reader finds no empty board.
    for (QWidget* cell : board_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        cell->installEventFilter(this);
    UpdateScrollRange();
}

void TTangomasuMain::CreateMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    auto item = [this](QMenu* menu, const char* name, const Bytes& caption,
                       void (TTangomasuMain::*handler)()) {
        QAction* action = menu->addAction(toQString(caption));
        action->setObjectName(QString::fromLatin1(name));
        ConnectHandler(action, &QAction::triggered, this, handler);
        return action;
    };
    File1 = MainMenu1->addMenu(toQString("ﾌｧｲﾙ(&F)"_sj));
    File1->setObjectName(QStringLiteral("File1"));
    New1 = item(File1, "New1", "パズルの開始(&N)"_sj, &TTangomasuMain::SpeedButton1Click);
    N1 = File1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Exit1 = item(File1, "Exit1", "終了(&X)"_sj, &TTangomasuMain::SpeedButton2Click);
    Help1 = MainMenu1->addMenu(toQString("ﾍﾙﾌﾟ(&H)"_sj));
    Help1->setObjectName(QStringLiteral("Help1"));
    Contents1 = item(Help1, "Contents1", "目次(&C)"_sj, &TTangomasuMain::Contents1Click);
    SearchforHelpOn1 = item(Help1, "SearchforHelpOn1", "ﾄﾋﾟｯｸの検索(&S)..."_sj,
                            &TTangomasuMain::SearchforHelpOn1Click);
    HowtoUseHelp1 =
        item(Help1, "HowtoUseHelp1", "ﾍﾙﾌﾟの使い方(&H)"_sj, &TTangomasuMain::HowtoUseHelp1Click);
    About1 = item(Help1, "About1", "ﾊﾞｰｼﾞｮﾝ情報(&A)..."_sj, &TTangomasuMain::About1Click);
}

// --- Creation ---

void TTangomasuMain::FormCreate() {
    // The size the layout was drawn for (below); fitted to the desktop's frame when shown.
    resize(LayoutClientSize());
    Game.GameState = Idle;
    Image1->hide();
    Image2->hide();
    Memo1->hide();
    Panel27()->SetCaption("");
    if (cuesOnWorker_) {
        // Opening the sound device and the five files takes longer than making the window;
        // the first play waits for it only if it is not done by then.
        Cues.StartPreparing([this] {
            QMetaObject::invokeMethod(this, &TTangomasuMain::CuesPrepared, Qt::QueuedConnection);
        });
    } else {
        Cues.Prepare();
        CuesPrepared();
    }
    for (int k = 1; k <= kCellCount; ++k) {
        const QString name = QStringLiteral("Panel%1").arg(k);
        CellPanels[k] = board_->findChild<TPanel*>(name, Qt::FindDirectChildrenOnly);
        CellPanels[k]->SetCaption("");
        CellPanels[k]->hide();
    }
    Panel13()->SetCaption("Tangomasu");
    Panel13()->SetColor(clr::Red);
    Panel27()->hide();
    Edit1->hide();
    BitBtn1->hide();
    BitBtn2->hide();
    BitBtn3->hide();
}

void TTangomasuMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownBefore_)
        return;
    shownBefore_ = true;
    // The window is not mapped yet: the frame the window manager will draw is asked for now,
    // so that the first picture already has the size and place it keeps.
    FitToFrame();
    frameMayFollow_ = fittedFrame_.isNull() && FrameMayFollow();
    // Where the frame could not be known before, it is when the window is on the screen; its
    // arrival need not move or resize the client: look for it for a short while and fit again
    // once it is known. Without a window manager there is no frame and the first fit stands.
    framePolls_ = 40;
    auto* frameWatch = new QTimer(this);
    frameWatch->setInterval(50);
    connect(frameWatch, &QTimer::timeout, this, [this, frameWatch] {
        const bool exposed = windowHandle() && windowHandle()->isExposed();
        // Only a frame that differs from the one the last fit allowed for calls for a new
        // fit; a size the user has chosen since is left alone.
        const bool settled = exposed && KnownFrame(this) == fittedFrame_;
        if (exposed && !settled) {
            FitToFrame();
            framePolls_ = 0;
        }
        // The window stands where it stays once on screen with the frame it was fitted to
        // (or, with no frame at all, after a few looks for one; after all of them where a
        // window manager would still frame it).
        --framePolls_;
        if (!placed_ &&
            (framePolls_ <= 0 ||
             (settled && (!fittedFrame_.isNull() || (framePolls_ <= 35 && !frameMayFollow_))))) {
            placed_ = true;
            if (cuesPrepared_)
                ShowSoundSetupBox();
        }
        if (framePolls_ <= 0)
            frameWatch->deleteLater();
    });
    frameWatch->start();
}

void TTangomasuMain::CuesPrepared() {
    soundSetupMessage_ = Cues.FinishPreparing();
    cuesPrepared_ = true;
    if (placed_)
        ShowSoundSetupBox();
}

// Once the window has found its place and the cues have been opened, whichever comes last:
// the box is centred over the window where the window stays (a window manager that has not
// placed the window yet reports it at the screen's corner).
void TTangomasuMain::ShowSoundSetupBox() {
    if (soundSetupMessage_.empty() || soundSetupShown_)
        return;
    soundSetupShown_ = true;
    QTimer::singleShot(0, this, [this] {
        ErrorBox(soundSetupMessage_, this);
        activateWindow(); // the box came up before this window ever had the keyboard
    });
}

QSize TTangomasuMain::LayoutClientSize() const {
    // The layout was drawn for a 640×480 window with the classic frame: 4-pixel borders, a
    // 19-pixel caption and a 19-pixel menu bar leave 632×434 below the menu bar, the status
    // bar included. That area is kept whatever frame the desktop draws (a thicker title bar,
    // one Qt draws itself, a shadow); the menu bar is as high as it is here: as high as it is
    // laid out across that width, which on Windows is a pixel more than its size hint.
    const int menu = MainMenu1->heightForWidth(632);
    return QSize(632, 434 + (menu > 0 ? menu : MainMenu1->sizeHint().height()));
}

void TTangomasuMain::FitToFrame() {
    fittedFrame_ = KnownFrame(this);
    const QSize frame(fittedFrame_.left() + fittedFrame_.right(),
                      fittedFrame_.top() + fittedFrame_.bottom());
    QSize client = LayoutClientSize();
    // On a screen too small for it (or at a large scale) the window takes the room there is,
    // and the client area scrolls.
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        client =
            client.boundedTo(s->availableGeometry().size() - frame).expandedTo(minimumSizeHint());
    PlaceFramed(this, client, fittedFrame_);
}

// --- Quit ---

void TTangomasuMain::SpeedButton2Click() {
    if (ConfirmBox("Tangomasuを終了しますか"_sj, this))
        close();
}

// --- Start a game ---

void TTangomasuMain::SpeedButton1Click() {
    if (Game.GameState != Idle) {
        if (!ConfirmBox("このTangomasuを中止して新しいデータをセットしますか"_sj, this))
            return;
        // Abandon the game on screen; GameState keeps its value until a new game starts.
        SetCaption("Tangomasu");
        ClearCells();
        ClearAttemptLabel();
        Hide({Edit1, BitBtn1, BitBtn2, BitBtn3, Image2, Memo1, Panel28()});
    }

    SetStatus("");
    Image3->hide();
    Image1->show(); // the background stays behind the dialog

    TTangomasuData* const dialog = TangomasuData();
    const bool accepted = dialog->ShowModalOk();
    // Not every platform hands the keyboard back to this window when a modal dialog closes.
    activateWindow();
    if (!accepted) {
        Image1->hide();
        ShowAnnounced(Image3, TitleText());
        SetStatus(IdleStatus());
        return;
    }

    for (int k = 1; k <= kCellCount; ++k)
        CellPanels[k]->show();
    Show({Panel27(), Edit1, BitBtn1, BitBtn2, BitBtn3});

    random_->Randomize();
    // Playing, no attempts yet, 25 distinct rows drawn onto the cells, the free centre.
    Game.NewGame(dialog->WordTable, dialog->WordCount, *random_);

    DescribeCells();
    SetCaption("Tangomasu-" + dialog->DataFileName);
    Edit1->Clear();
    Edit1->setFocus();
}

// --- Answer ---

void TTangomasuMain::BitBtn1Click() {
    Memo1->hide();
    const Bytes answer = Edit1->Text();
    const Judgement judgement = Game.Answer(answer);
    if (judgement.kind == Judgement::Reset) {
        // The press after a bingo returns to the idle screen.
        SetCaption("Tangomasu");
        ClearCells();
        SetStatus(IdleStatus());
        ClearAttemptLabel();
        Hide({Edit1, BitBtn1, BitBtn2, BitBtn3, Image1, Image2});
        ShowAnnounced(Image3, TitleText());
        return;
    }

    Panel27()->SetCaption(judgement.attemptCaption);
    SetStatus(judgement.statusText);
    Cues.Play(judgement.cue);
    if (judgement.kind == Judgement::Hit) {
        CellPanels[judgement.cell]->SetCaption(answer);
        CellPanels[judgement.cell]->SetColor(clr::Red);
        DescribeCells();
    }
    Edit1->Clear();
    Edit1->setFocus();

    if (judgement.reach)
        ShowAnnounced(Panel28(), Panel28()->Caption());

    if (judgement.bingo) {
        Hide({Edit1, BitBtn2, BitBtn3});
        ShowAnnounced(Image2, BingoBannerText());
        Panel28()->hide();
        SetStatus(judgement.bingoMessage);
        // Playing the tune stops every other cue first, the chime just started among them.
        Cues.Play(judgement.bingoTune);
    }
}

void TTangomasuMain::BitBtn2Click() {
    Edit1->Clear();
    Edit1->setFocus();
}

// --- Hints ---

void TTangomasuMain::BitBtn3Click() {
    Memo1->show();
    const OneBased<Bytes, kHintLines> hints = Game.Hints(*random_);
    for (int line = 1; line <= kHintLines; ++line)
        MemoLines[line] = hints[line];
    ShowMemoLines();
    // The list is read out line by line; the memo keeps it for reading again.
    announcer_->Announce("ヒント"_sj);
    for (const Bytes& hint : hints)
        announcer_->Announce(hint);
    Edit1->setFocus();
}

// --- Help and About ---

void TTangomasuMain::Contents1Click() {
    Application().HelpFile = "Tangomasu.HLP";
    Application().HelpCommand(HELP_CONTENTS, 0);
}

void TTangomasuMain::SearchforHelpOn1Click() {
    Application().HelpFile = "Tangomasu.HLP";
    Application().HelpCommand(HELP_FINDER, 0);
}

void TTangomasuMain::HowtoUseHelp1Click() {
    Application().HelpCommand(HELP_HELPONHELP, 0);
}

void TTangomasuMain::About1Click() {
    AboutBoxDlg1->Execute();
}

// --- Keys ---

void TTangomasuMain::keyPressEvent(QKeyEvent* event) {
    // The answer button is the window's default button and the cancel button its cancel
    // button: Enter and Esc reach them from the answer box, as long as they are shown.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool escape = event->key() == Qt::Key_Escape;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // The hint memo is a multi-line box: there Enter and Esc are its own keys, and it has no
    // use for them.
    if ((enter || escape) && Memo1->hasFocus()) {
        event->accept();
        return;
    }
    if (enter && plain && BitBtn1->isVisible()) {
        BitBtn1->click();
        return;
    }
    if (escape && plain && BitBtn2->isVisible()) {
        BitBtn2->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// --- The client area ---

bool TTangomasuMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) {
        // The toolbar is aligned to the top: it follows the window's width.
        Panel26()->setGeometry(0, 0, client_->width(), Panel26()->height());
    } else if (watched->parent() == board_ &&
               (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        const QList<QWidget*> cells = board_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        board_->setVisible(std::any_of(cells.begin(), cells.end(),
                                       [](const QWidget* cell) { return !cell->isHidden(); }));
    } else if (watched->parent() == client_ && watched != Panel26()) {
        switch (event->type()) {
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::Move:
        case QEvent::Resize:
            UpdateScrollRange();
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TTangomasuMain::UpdateScrollRange() {
    // The window scrolls when it is smaller than the controls it shows.
    QRect used(0, 0, 1, Panel26()->height());
    for (QWidget* control : client_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control != Panel26() && !control->isHidden())
            used |= control->geometry();
    }
    client_->setMinimumSize(used.right() + 1, used.bottom() + 1);
}

// --- Screen pieces shared by the handlers ---

void TTangomasuMain::SetCaption(const Bytes& caption) {
    caption_ = caption;
    setWindowTitle(toQString(caption));
}

void TTangomasuMain::SetStatus(const Bytes& text) {
    StatusBar1->SetPanelText(0, text);
    // A status message is heard while the focus stays where it is.
    announcer_->Announce(text);
}

void TTangomasuMain::ShowAnnounced(QWidget* banner, const Bytes& textEquivalent) {
    // Said when it appears, not again while it stays on screen.
    if (banner->isHidden())
        announcer_->Announce(textEquivalent);
    banner->show();
}

void TTangomasuMain::DescribeCells() {
    for (int k = 1; k <= kCellCount; ++k)
        CellPanels[k]->setAccessibleName(toQString(CellDescription(k, CellPanels[k]->Caption())));
}

void TTangomasuMain::Show(std::initializer_list<QWidget*> controls) {
    for (QWidget* control : controls)
        control->show();
}

void TTangomasuMain::Hide(std::initializer_list<QWidget*> controls) {
    for (QWidget* control : controls)
        control->hide();
    // Qt leaves the focus on a control hidden while it had it when no other control can take
    // it, and a hidden button still answers Enter and Space. The window itself takes the
    // keyboard then: keys reach only what is shown, and the menu and toolbar keep theirs.
    if (QWidget* focus = focusWidget(); focus && focus != this && !focus->isVisibleTo(this))
        setFocus(Qt::OtherFocusReason);
}

void TTangomasuMain::ClearCells() {
    for (int k = 1; k <= kCellCount; ++k) {
        CellPanels[k]->SetCaption("");
        CellPanels[k]->SetColor(clr::Blue);
        CellPanels[k]->hide();
    }
    Panel13()->SetCaption("Tangomasu");
    Panel13()->SetColor(clr::Red);
    DescribeCells();
}

void TTangomasuMain::ClearAttemptLabel() {
    Panel27()->SetCaption("");
    Panel27()->hide();
}

void TTangomasuMain::ShowMemoLines() {
    QStringList lines;
    for (const Bytes& line : MemoLines)
        lines << toQString(line);
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}
