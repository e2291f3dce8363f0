// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TangomasuDataUnit.h"

#include "core/words/DataFiles.h"
#include "ui/QtText.h"
#include "ui/desktop/WindowFrame.h"
#include "ui/desktop/WindowPlace.h"
#include "ui/files/LeftoverSaves.h"
#include "ui/widgets/BusyIndication.h"
#include "ui/widgets/MessageBoxes.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/Widgets.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>

namespace {

constexpr QSize kClientSize(496, 316);

Bytes NewFileName() {
    return "NewFile1.tmd";
}

} // namespace

TTangomasuData::TTangomasuData(QWidget* parent)
    : QDialog(parent), fileDialogs_(this, "OpenDialog1", "SaveDialog1") {
    setObjectName(QStringLiteral("TangomasuData"));
    CreateControls();
    FormCreate();
}

void TTangomasuData::CreateControls() {
    // A fixed-border dialog: a title bar with a close box, no resizing.
    UseFixedDialogFrame(this);
    setFixedSize(kClientSize);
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
    Panel1->setGeometry(kClientSize.width() - 89, 33, 89, kClientSize.height() - 33);

    // OpenDialog1 and SaveDialog1 are made when they are first needed.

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
    Panel2->setGeometry(0, 0, kClientSize.width(), 33);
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
    SetTabOrder({StringGrid1, BitBtn1, BitBtn2, BitBtn3, BitBtn4});

    ConnectHandler(BitBtn1, &QPushButton::clicked, this, &TTangomasuData::BitBtn1Click);
    // The Cancel button has no handler of its own: it closes the dialog with the Cancel result.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    ConnectHandler(BitBtn3, &QPushButton::clicked, this, &TTangomasuData::BitBtn3Click);
    ConnectHandler(BitBtn4, &QPushButton::clicked, this, &TTangomasuData::BitBtn4Click);
    ConnectHandler(SpeedButton2, &QToolButton::clicked, this, &TTangomasuData::SpeedButton2Click);
    ConnectHandler(SpeedButton3, &QToolButton::clicked, this, &TTangomasuData::SpeedButton3Click);
    ConnectHandler(SpeedButton1, &QToolButton::clicked, this, &TTangomasuData::SpeedButton1Click);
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
        for (int row = 1; row <= kWordRows; ++row)
            words.Cell(column, row) = StringGrid1->Cells(column, row);
    return words;
}

void TTangomasuData::SetGridWords(WordGrid words) {
    for (int column = WordColumnWord; column <= WordColumnHint; ++column)
        for (int row = 1; row <= kWordRows; ++row)
            if (StringGrid1->Cells(column, row) != words.Cell(column, row))
                StringGrid1->SetCells(column, row, std::move(words.Cell(column, row)));
}

void TTangomasuData::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Centre();
    StringGrid1->setFocus(Qt::OtherFocusReason);
}

void TTangomasuData::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The window manager's frame is known at the latest when the dialog is activated; a frame
    // that arrived after the dialog was placed has moved it off the centre.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        frameGeometry().size() != centredOuterSize_)
        Centre();
}

void TTangomasuData::Centre() {
    const QScreen* s = screen();
    if (!s || !isVisible())
        return;
    centredOuterSize_ = frameGeometry().size();
    CentreOnScreen(this, centredOuterSize_);
}

// --- Creation ---

void TTangomasuData::FormCreate() {
    Ver2Loaded = 0;
    StringGrid1->SetOptions(StringGrid1->Options() | goEditing);
    StringGrid1->SetCells(0, 0, "番号"_sj);
    StringGrid1->SetCells(1, 0, "単語"_sj);
    StringGrid1->SetCells(2, 0, "ヒント"_sj);
    for (int row = 1; row <= kWordRows; ++row)
        StringGrid1->SetCells(0, row, std::to_string(row));
    SetDataFileName(FilePath(NewFileName()));
    SetCaption(DataFileName);
}

// --- The word list check ---

int TTangomasuData::CheckWordList() {
    WordGrid words = GridWords();
    RemoveDuplicatesAndPack(words);
    const int count = CountWords(words);
    SetGridWords(std::move(words));
    return count;
}

bool TTangomasuData::CheckAndCountWords() {
    WordCount = CheckWordList();
    if (WordCount >= kMinimumWordCount)
        return true;
    InformationBox("単語を25個以上入力してください"_sj, this);
    return false;
}

// --- OK ---

void TTangomasuData::BitBtn1Click() {
    // Too few words: the dialog stays open; WordTable keeps what it had.
    if (!CheckAndCountWords())
        return;
    for (int column = WordColumnWord; column <= WordColumnHint; ++column)
        for (int row = 1; row <= WordCount; ++row)
            WordTable.Cell(column, row) = StringGrid1->Cells(column, row);
    accept();
}

// --- Clear all ---

void TTangomasuData::BitBtn3Click() {
    if (!ConfirmBox("全単語を消去しますか"_sj, this))
        return;
    SetGridWords(WordGrid());
    fileDialogs_.ForgetOpenFileName();
    Ver2Loaded = 0;
    SetDataFileName(FilePath(NewFileName()));
    SetCaption(DataFileName);
}

// --- Check ---

void TTangomasuData::BitBtn4Click() {
    CheckWordList();
}

// --- Files ---

// Open.
void TTangomasuData::SpeedButton2Click() {
    const std::optional<FilePath> chosen = fileDialogs_.ExecuteOpen(DataFileFilter());
    if (!chosen)
        return;
    // A save into this file that was cut off may have left it torn: its old contents first.
    OfferLeftoverSavesOf(*chosen, this);
    SetDataFileName(chosen->WithoutFolder());
    SetCaption(DataFileName);
    // Lines 1..80 into column 1 and then column 2 of rows 1..40, missing lines empty. The file
    // is read whole first, so one that fails part-way leaves the grid as it was.
    BusyIndication busy(this, DataFileName);
    SetGridWords(ReadDataFile(*chosen, busy.Progress()));
}

// Save.
void TTangomasuData::SpeedButton3Click() {
    if (!CheckAndCountWords())
        return;
    // An imported list is saved as a data file: its name gets the data files' extension,
    // and keeps it even when this save is cancelled.
    if (Ver2Loaded == 1) {
        const bool same = DataFileSystemName.FileName() == DataFileName;
        DataFileName = ReplaceExtensionWithTmd(DataFileName);
        DataFileSystemName = same ? ReplaceExtensionWithTmd(DataFileSystemName) : FilePath();
    }
    const std::optional<FilePath> chosen =
        fileDialogs_.ExecuteSave(DataFileFilter(), ProposedSaveName());
    if (!chosen)
        return;
    SetDataFileName(chosen->WithoutFolder());
    SetCaption(DataFileName);
    // Rows 1..40 of column 1 and then column 2, CR LF after each. The earlier file is
    // replaced only once the new one is whole.
    WriteDataFile(*chosen, GridWords());
}

// Import a version-2 word file.
void TTangomasuData::SpeedButton1Click() {
    const std::optional<FilePath> chosen = fileDialogs_.ExecuteOpen(Ver2FileFilter());
    if (!chosen)
        return;
    Ver2Loaded = 1;
    SetDataFileName(chosen->WithoutFolder());
    SetCaption(DataFileName);
    // The first 80 lines, read whole before any cell changes; N words and N hints into rows
    // 1..N without their delimiters. Rows N+1..40 keep what they held.
    WordGrid words = GridWords();
    BusyIndication busy(this, DataFileName);
    ImportVer2File(*chosen, words, busy.Progress());
    SetGridWords(std::move(words));
}

// --- The data file name and the file dialogs ---

void TTangomasuData::SetDataFileName(const FilePath& name) {
    DataFileSystemName = name;
    DataFileName = name.FileName();
}

QString TTangomasuData::ProposedSaveName() const {
    if (!DataFileSystemName.empty() && DataFileSystemName.FileName() == DataFileName)
        return QStringFromFilePath(DataFileSystemName);
    return toQString(DataFileName);
}

QFileDialog* TTangomasuData::OpenDialog1() {
    return fileDialogs_.OpenDialog();
}

QFileDialog* TTangomasuData::SaveDialog1() {
    return fileDialogs_.SaveDialog();
}
