// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data dialog: the word grid of 40 rows (word and hint), the accepted word table the
// main window draws a game from, and the data file name shown in both windows' captions.

#include "core/files/FilePath.h"
#include "core/text/Text.h"
#include "core/words/WordList.h"
#include "ui/files/FileDialogs.h"

#include <QDialog>
#include <QSize>
#include <QString>

class TBitBtn;
class TPanel;
class TSpeedButton;
class TStringGrid;
class QFileDialog;

class TTangomasuData : public QDialog {
    Q_OBJECT
public:
    explicit TTangomasuData(QWidget* parent = nullptr);

    // Shows the dialog modally; true when it was closed by an accepted OK. The window that
    // was active before is active again afterwards.
    bool ShowModalOk();

    void FormCreate();
    void SpeedButton2Click(); // open a data file
    void SpeedButton3Click(); // save a data file
    void BitBtn1Click();      // OK
    void BitBtn3Click();      // clear all
    void BitBtn4Click();      // check
    void SpeedButton1Click(); // import a version-2 word file

    // The word list check on the grid; returns the number of words the grid holds after it.
    int CheckWordList();

    TStringGrid* StringGrid1; // the word grid: number, word and hint of 40 rows
    TPanel* Panel1;           // the button column on the right
    // The file dialogs are made on their first use (building one takes longer than the rest
    // of the program's start) and then kept for the whole run.
    QFileDialog* OpenDialog1(); // the open and the import
    QFileDialog* SaveDialog1(); // the save
    TBitBtn* BitBtn1;           // OK
    TBitBtn* BitBtn2;           // cancel
    TBitBtn* BitBtn3;           // clear all
    TBitBtn* BitBtn4;           // check
    TPanel* Panel2;             // the toolbar
    TSpeedButton* SpeedButton2; // open a data file
    TSpeedButton* SpeedButton3; // save a data file
    TSpeedButton* SpeedButton1; // import a version-2 word file

    WordGrid WordTable;
    Bytes DataFileName;
    // The name DataFileName stands for, as the system spells it: the captions show
    // DataFileName, where a character CP932 has no code for is "?", and the save dialog
    // proposes this name, so that a file of any name is saved again under its own name.
    FilePath DataFileSystemName;
    int WordCount = 0;
    // Set to 1 by a version-2 import; back to 0 at creation and by clear all.
    int Ver2Loaded = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The check, then WordCount; with fewer than kMinimumWordCount words the information box
    // says so. True when there are enough words for a game.
    bool CheckAndCountWords();
    void CreateControls();
    // Centres the dialog on its screen, remembering the outer size it was centred with.
    void Centre();
    void SetCaption(const Bytes& caption);
    // Columns 1 (words) and 2 (hints) of grid rows 1..40, and back.
    WordGrid GridWords() const;
    void SetGridWords(WordGrid words);

    // DataFileName and the name it stands for, from a bare name as the system spells it.
    void SetDataFileName(const FilePath& name);
    // The name the save dialog proposes: DataFileSystemName where it is the file DataFileName
    // names, else DataFileName itself.
    QString ProposedSaveName() const;
    // OpenDialog1 and SaveDialog1, and what they remember of their last confirmed use.
    FileDialogs fileDialogs_;

    QSize centredOuterSize_; // the outer size the dialog was last centred with
};
