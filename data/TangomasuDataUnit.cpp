#include "data/TangomasuDataUnit.h"

#include "platform/MessageBoxes.h"
#include "platform/QtText.h"
#include "platform/StringGrid.h"
#include "platform/Widgets.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>

int Ver2Loaded = 0;
TTangomasuData* TangomasuData = nullptr;

namespace {

constexpr QSize ClientSize(496, 316);

Bytes NewFileName() {
    return "NewFile1.tmd";
}

} // namespace

TTangomasuData::TTangomasuData(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TangomasuData"));
    CreateControls();
    FormCreate();
}

void TTangomasuData::CreateControls() {
    // A fixed-border dialog: a title bar with a close box, no resizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(ClientSize);
    setFont(WindowFont(12));
    SetCaption("Tangomasuのデータをセットします。"_sj);

    // In creation order, which is also the stacking order: the panels lie over the grid's
    // edges, as they always have.
    StringGrid1 = new TStringGrid("StringGrid1", 3, 41, this);
    StringGrid1->setGeometry(0, 32, 409, 281);
    StringGrid1->SetDefaultColWidth(128);
    StringGrid1->SetDefaultRowHeight(24);

    Panel1 = new TPanel("Panel1", this);
    // Aligned to the right, below the top-aligned toolbar.
    Panel1->setGeometry(ClientSize.width() - 89, 33, 89, ClientSize.height() - 33);

    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    for (QFileDialog* dialog : {OpenDialog1, SaveDialog1}) {
        // Our own dialog on every platform, the same for the user and for the tests.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setFont(font());
    }
    // What the classic open and save dialogs do when nothing else is set: a typed name of a
    // file that does not exist is accepted, and saving over a file is not questioned.
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);

    BitBtn1 = new TBitBtn("BitBtn1", "OK", GlyphIcon(QStringLiteral("glyph-ok")), Panel1);
    BitBtn1->setGeometry(8, 48, 75, 25);
    BitBtn1->setToolTip(toQString("表示されているデータでパズルをする"_sj));
    BitBtn1->setDefault(true);
    BitBtn2 = new TBitBtn("BitBtn2", "ｷｬﾝｾﾙ"_sj, GlyphIcon(QStringLiteral("glyph-cancel")), Panel1);
    BitBtn2->setGeometry(8, 80, 75, 25);
    BitBtn2->setToolTip(toQString("パズルの中止"_sj));
    BitBtn3 = new TBitBtn("BitBtn3", "全消去"_sj, GlyphIcon(QStringLiteral("glyph-clear")), Panel1);
    BitBtn3->setGeometry(8, 128, 75, 25);
    BitBtn3->setToolTip(toQString("データをすべて消去"_sj));
    BitBtn4 = new TBitBtn("BitBtn4", "ﾁｪｯｸ"_sj, GlyphIcon(QStringLiteral("glyph-check")), Panel1);
    BitBtn4->setGeometry(8, 160, 75, 25);
    BitBtn4->setToolTip(toQString("単語のチェック"_sj));

    Panel2 = new TPanel("Panel2", this);
    Panel2->setGeometry(0, 0, ClientSize.width(), 33);
    SpeedButton2 = new TSpeedButton("SpeedButton2", "ファイルを開く"_sj,
                                    GlyphIcon(QStringLiteral("glyph-open")), Panel2);
    SpeedButton2->setGeometry(8, 4, 25, 25);
    SpeedButton3 = new TSpeedButton("SpeedButton3", "ファイルの保存"_sj,
                                    GlyphIcon(QStringLiteral("glyph-save")), Panel2);
    SpeedButton3->setGeometry(40, 4, 25, 25);
    SpeedButton1 = new TSpeedButton("SpeedButton1", "Ver.2形式ファイルを開く"_sj,
                                    GlyphIcon(QStringLiteral("glyph-import")), Panel2);
    SpeedButton1->setGeometry(80, 4, 25, 25);

    // Only the grid and the four buttons take the focus by Tab.
    Panel1->setFocusPolicy(Qt::NoFocus);
    Panel2->setFocusPolicy(Qt::NoFocus);
    setTabOrder(StringGrid1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
    setTabOrder(BitBtn3, BitBtn4);

    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { BitBtn1Click(); }); });
    // The Cancel button has no handler of its own: it closes the dialog with the Cancel result.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { BitBtn3Click(); }); });
    connect(BitBtn4, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { BitBtn4Click(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this,
            [this] { Guarded(this, [this] { SpeedButton2Click(); }); });
    connect(SpeedButton3, &QToolButton::clicked, this,
            [this] { Guarded(this, [this] { SpeedButton3Click(); }); });
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { Guarded(this, [this] { SpeedButton1Click(); }); });
}

bool TTangomasuData::ShowModalOk() {
    QPointer<QWidget> wasActive = QApplication::activeWindow();
    const bool ok = exec() == QDialog::Accepted;
    if (wasActive && wasActive != this && wasActive->isVisible())
        wasActive->activateWindow();
    return ok;
}

void TTangomasuData::SetCaption(const Bytes& caption) {
    setWindowTitle(toQString(caption));
}

WordGrid TTangomasuData::GridWords() const {
    WordGrid words;
    for (int column = WordColumnWord; column <= WordColumnHint; ++column)
        for (int row = 1; row <= WordRows; ++row)
            words.Cell(column, row) = StringGrid1->Cells(column, row);
    return words;
}

void TTangomasuData::SetGridWords(WordGrid words) {
    for (int column = WordColumnWord; column <= WordColumnHint; ++column)
        for (int row = 1; row <= WordRows; ++row)
            if (StringGrid1->Cells(column, row) != words.Cell(column, row))
                StringGrid1->SetCells(column, row, std::move(words.Cell(column, row)));
}

void TTangomasuData::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOnScreen();
    StringGrid1->setFocus(Qt::OtherFocusReason);
}

void TTangomasuData::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The window manager's frame is known at the latest when the dialog is activated; a frame
    // that arrived after the dialog was placed has moved it off the centre.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        frameGeometry().size() != centredOuterSize_)
        CenterOnScreen();
}

void TTangomasuData::CenterOnScreen() {
    const QScreen* s = screen();
    if (!s || !isVisible())
        return;
    const QSize outer = frameGeometry().size();
    const QRect area = s->availableGeometry();
    centredOuterSize_ = outer;
    move(area.x() + (area.width() - outer.width()) / 2,
         area.y() + (area.height() - outer.height()) / 2);
}

// --- Creation ---

void TTangomasuData::FormCreate() {
    Ver2Loaded = 0;
    StringGrid1->SetOptions(StringGrid1->Options() | goEditing);
    StringGrid1->SetCells(0, 0, "番号"_sj);
    StringGrid1->SetCells(1, 0, "単語"_sj);
    StringGrid1->SetCells(2, 0, "ヒント"_sj);
    for (int row = 1; row <= WordRows; ++row)
        StringGrid1->SetCells(0, row, std::to_string(row));
    DataFileName = NewFileName();
    SetCaption(DataFileName);
}

// --- The word list check ---

void TTangomasuData::CheckWordList() {
    WordGrid words = GridWords();
    ::CheckWordList(words);
    SetGridWords(std::move(words));
}

// --- OK ---

void TTangomasuData::BitBtn1Click() {
    CheckWordList();
    WordCount = CountWords(GridWords());
    if (WordCount < 25) {
        // The dialog stays open; WordTable keeps what it had.
        InformationBox("単語を25個以上入力してください"_sj, this);
        return;
    }
    for (int column = WordColumnWord; column <= WordColumnHint; ++column)
        for (int row = 1; row <= WordCount; ++row)
            WordTable.Cell(column, row) = StringGrid1->Cells(column, row);
    accept();
}

// --- Clear all ---

void TTangomasuData::BitBtn3Click() {
    if (!ConfirmBox("全単語を消去しますか"_sj, this))
        return;
    for (int column = WordColumnWord; column <= WordColumnHint; ++column)
        for (int row = 1; row <= WordRows; ++row)
            StringGrid1->SetCells(column, row, Bytes());
    OpenDialogFileName.clear();
    if (auto* name = OpenDialog1->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->clear();
    Ver2Loaded = 0;
    DataFileName = NewFileName();
    SetCaption(DataFileName);
}

// --- Check ---

void TTangomasuData::BitBtn4Click() {
    CheckWordList();
}

// --- Files ---

void TTangomasuData::SpeedButton2Click() {
    // Opening a puzzle data file comes with the file functions.
}

void TTangomasuData::SpeedButton3Click() {
    // Saving a puzzle data file comes with the file functions.
}

void TTangomasuData::SpeedButton1Click() {
    // Importing a version-2 word file comes with the file functions.
}
