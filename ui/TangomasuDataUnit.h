// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data dialog: the word grid of 40 rows (word and hint), the accepted word table the
// main window draws a game from, and the data file name shown in both windows' captions.

#include "core/words/WordList.h"
#include "core/files/FilePath.h"
#include "core/text/Text.h"

#include <QDialog>
#include <QSize>
#include <QString>

#include <optional>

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

    void CheckWordList();

    TStringGrid* StringGrid1;
    TPanel* Panel1;
    // The file dialogs are made on their first use (building one takes longer than the rest
    // of the program's start) and then kept for the whole run.
    QFileDialog* OpenDialog1();
    QFileDialog* SaveDialog1();
    TBitBtn* BitBtn1;
    TBitBtn* BitBtn2;
    TBitBtn* BitBtn3;
    TBitBtn* BitBtn4;
    TPanel* Panel2;
    TSpeedButton* SpeedButton2;
    TSpeedButton* SpeedButton3;
    TSpeedButton* SpeedButton1;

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
    // The check, then WordCount; with fewer than MinimumWordCount words the information box
    // says so. True when there are enough words for a game.
    bool CheckAndCountWords();
    void CreateControls();
    void CenterOnScreen();
    void SetCaption(const Bytes& caption);
    // Columns 1 (words) and 2 (hints) of grid rows 1..40, and back.
    WordGrid GridWords() const;
    void SetGridWords(WordGrid words);

    // Shows OpenDialog1 or SaveDialog1 with `filter`; the chosen path, or nothing when it
    // was cancelled.
    std::optional<FilePath> ExecuteOpenDialog(const Bytes& filter);
    std::optional<FilePath> ExecuteSaveDialog(const Bytes& filter, const QString& fileName);
    // DataFileName and the name it stands for, from a bare name as the system spells it.
    void SetDataFileName(const FilePath& name);
    // The name the save dialog proposes: DataFileSystemName where it is the file DataFileName
    // names, else DataFileName itself.
    QString ProposedSaveName() const;
    QFileDialog* MakeFileDialog(const char* name);
    QString FolderToShow() const;
    void RememberFolderOf(const QString& path);

    QFileDialog* openDialog1_ = nullptr;
    QFileDialog* saveDialog1_ = nullptr;

    // What the file dialogs remember of their last confirmed use. Cancelling one forgets what
    // was done in it.
    //
    // The full path OpenDialog1 proposes: the one chosen at its last confirmed use (by the
    // open and the import alike), emptied by clear all.
    QString OpenDialogFileName;
    // The entry (1-based) of the filter each dialog preselects: the one chosen at its last
    // confirmed use, whichever filter text it was shown with then (the open and the import
    // share OpenDialog1, and both filters have their own files first and all files second).
    int OpenDialogFilterIndex = 1;
    int SaveDialogFilterIndex = 1;
    // The folder of the last confirmed open, import or save: the save dialog shows it (where the
    // user may write in it), and so does the open dialog when it has no path to propose. Empty
    // at first: the working folder.
    QString LastFileFolder;

    QSize centredOuterSize_; // the outer size the dialog was last centred with
};
