// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/files/FileDialogs.h"

#include "ui/QtText.h"
#include "ui/files/FileDialogFilter.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace {

QComboBox* FilterBox(QFileDialog* dialog) {
    return dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}

QLineEdit* FileNameBox(QFileDialog* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Gives `dialog` the entries of `filter` with entry `index` (1-based) chosen. Qt would show
// each entry with its runs of spaces made one and its ends trimmed; since it takes an entry's
// patterns by position, its box can show the descriptions exactly as the filter writes them.
void SetFilter(QFileDialog* dialog, const Bytes& filter, int index) {
    const std::vector<FileDialogFilterEntry> entries = FileDialogFilterEntries(filter);
    QStringList nameFilters;
    for (const FileDialogFilterEntry& entry : entries)
        nameFilters << entry.NameFilter;
    dialog->setNameFilters(nameFilters);
    if (index >= 1 && index <= nameFilters.size())
        dialog->selectNameFilter(nameFilters[index - 1]);
    if (QComboBox* box = FilterBox(dialog)) {
        for (int i = 0; i < box->count() && i < static_cast<int>(entries.size()); ++i)
            box->setItemText(i, entries[static_cast<std::size_t>(i)].Description);
    }
}

// The entry (1-based) chosen in `dialog`.
int ChosenFilterIndex(QFileDialog* dialog) {
    if (const QComboBox* box = FilterBox(dialog))
        return box->currentIndex() + 1;
    return 1;
}

// Where the save dialog starts when the folder it would show is not one the user may write
// in (the game started from its installed folder): the user's documents folder, or the home
// folder where there is none.
QString UserDocumentsFolder() {
    const QFileInfo documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (!documents.filePath().isEmpty() && documents.isDir() && documents.isWritable())
        return documents.absoluteFilePath();
    return QDir::homePath();
}

// The path `dialog` was confirmed with.
QString ChosenPath(const QFileDialog* dialog) {
    return dialog->selectedFiles().value(0);
}

// The path of the file named in the save dialog's name box, in the folder it shows. Qt's own
// choice can be another: a name set while the box has not the focus (by a screen reader or
// another assistive tool) leaves the file selected in the list before it selected, and Qt
// takes that one when the typed name is of no file yet.
QString NamedPath(QFileDialog* dialog) {
    const QLineEdit* box = FileNameBox(dialog);
    const QString typed = box ? box->text() : QString();
    // Empty, or a form only Qt reads ("~/list.tmd", several names in quotes): Qt's choice.
    if (typed.isEmpty() || typed.startsWith(u'~') || typed.startsWith(u'"'))
        return ChosenPath(dialog);
    return QDir::cleanPath(dialog->directory().absoluteFilePath(typed));
}

} // namespace

FileDialogs::FileDialogs(QWidget* owner, const char* openName, const char* saveName)
    : owner_(owner), openName_(openName), saveName_(saveName) {}

QFileDialog* FileDialogs::MakeDialog(const char* name) {
    auto* dialog = new QFileDialog(owner_);
    dialog->setObjectName(QString::fromLatin1(name));
    // Our own dialog on every platform, the same for the user and for the tests; the filter
    // box shows the entries' descriptions only.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setFont(owner_->font());
    // A typed name of a file that does not exist is accepted, as the classic dialogs do.
    dialog->setFileMode(QFileDialog::AnyFile);
    // Enter pressed while the file name box's completion list is up accepts the dialog, but
    // Qt 6.4 leaves the list on screen: a popup of its own that would take the next click
    // anywhere. It goes with the dialog.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
        if (QLineEdit* name = FileNameBox(dialog))
            if (QCompleter* completer = name->completer())
                completer->popup()->hide();
    });
    return dialog;
}

QFileDialog* FileDialogs::OpenDialog() {
    if (!openDialog_) {
        openDialog_ = MakeDialog(openName_);
        openDialog_->setAcceptMode(QFileDialog::AcceptOpen);
    }
    return openDialog_;
}

QFileDialog* FileDialogs::SaveDialog() {
    if (!saveDialog_) {
        saveDialog_ = MakeDialog(saveName_);
        saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
        // Saving over a file is not questioned; no extension is added to a typed name.
        saveDialog_->setOption(QFileDialog::DontConfirmOverwrite);
    }
    return saveDialog_;
}

QString FileDialogs::FolderToShow() const {
    return lastFolder_.isEmpty() ? QDir::currentPath() : lastFolder_;
}

void FileDialogs::RememberFolderOf(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    // A folder that was not there (a save that failed) is not worth returning to.
    if (QFileInfo(folder).isDir())
        lastFolder_ = folder;
}

std::optional<FilePath> FileDialogs::ExecuteOpen(const Bytes& filter) {
    QFileDialog* dialog = OpenDialog();
    SetFilter(dialog, filter, openFilterIndex_);
    if (!openFileName_.isEmpty() && QFileInfo(openFileName_).absoluteDir().exists()) {
        dialog->selectFile(openFileName_);
    } else {
        dialog->setDirectory(FolderToShow());
        if (QLineEdit* name = FileNameBox(dialog))
            name->setText(openFileName_);
    }
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    const QString chosen = ChosenPath(dialog);
    openFileName_ = chosen;
    openFilterIndex_ = ChosenFilterIndex(dialog);
    RememberFolderOf(chosen);
    return FilePathFromQString(chosen);
}

std::optional<FilePath> FileDialogs::ExecuteSave(const Bytes& filter, const QString& fileName) {
    QFileDialog* dialog = SaveDialog();
    // A save into a folder the user cannot write in could only fail, unless the proposed file
    // is there already and the user may write it (it is saved in place): elsewhere the dialog
    // proposes the same name in the user's own documents instead.
    const QString folder = FolderToShow();
    const QFileInfo proposed(QDir(folder).absoluteFilePath(fileName));
    const bool writable =
        QFileInfo(folder).isWritable() || (proposed.isFile() && proposed.isWritable());
    dialog->setDirectory(writable ? folder : UserDocumentsFolder());
    // The filter before the name: choosing an entry gives the proposed name the entry's
    // extension in Qt's save dialog, and the name is proposed as it is.
    SetFilter(dialog, filter, saveFilterIndex_);
    dialog->selectFile(fileName);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    const QString chosen = NamedPath(dialog);
    saveFilterIndex_ = ChosenFilterIndex(dialog);
    RememberFolderOf(chosen);
    return FilePathFromQString(chosen);
}
