// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window's open and save dialogs, driven the way the program's classic dialogs behaved: Qt's
// own file dialog on every platform (the same for the user and for the tests), made on its first
// use (building one takes longer than the rest of the program's start) and then kept for the
// whole run, with the filter box showing the filter text's descriptions exactly, and what each
// dialog remembers of its last confirmed use.

#include "core/files/FilePath.h"
#include "core/text/Text.h"

#include <QString>

#include <optional>

class QFileDialog;
class QWidget;

class FileDialogs {
public:
    // The dialogs are children of `owner`, take its font, and are named `openName` and
    // `saveName` (their designer names).
    FileDialogs(QWidget* owner, const char* openName, const char* saveName);

    QFileDialog* OpenDialog();
    QFileDialog* SaveDialog();

    // Shows the open or the save dialog with `filter`; the chosen path, or nothing when it was
    // cancelled. The save dialog proposes `fileName` as it is.
    std::optional<FilePath> ExecuteOpen(const Bytes& filter);
    std::optional<FilePath> ExecuteSave(const Bytes& filter, const QString& fileName);

    // The open dialog proposes no path any more (the data dialog's clear all).
    void ForgetOpenFileName() { openFileName_.clear(); }

private:
    QFileDialog* MakeDialog(const char* name);
    QString FolderToShow() const;
    void RememberFolderOf(const QString& path);

    QWidget* owner_;
    const char* openName_;
    const char* saveName_;
    QFileDialog* openDialog_ = nullptr;
    QFileDialog* saveDialog_ = nullptr;

    // What the dialogs remember of their last confirmed use. Cancelling one forgets what was
    // done in it.
    //
    // The full path the open dialog proposes: the one chosen at its last confirmed use (by the
    // open and the import alike).
    QString openFileName_;
    // The entry (1-based) of the filter each dialog preselects: the one chosen at its last
    // confirmed use, whichever filter text it was shown with then (the open and the import
    // share the open dialog, and both filters have their own files first and all files second).
    int openFilterIndex_ = 1;
    int saveFilterIndex_ = 1;
    // The folder of the last confirmed open or save: the save dialog shows it (where the user may
    // write in it), and so does the open dialog when it has no path to propose. Empty at first:
    // the working folder.
    QString lastFolder_;
};
