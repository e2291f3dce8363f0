// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file dialog's filter text ("description|patterns|...|", CP932 bytes, as the program's
// filters are written) read into the entries a QFileDialog shows.

#include "core/text/Text.h"

#include <QString>
#include <QStringList>

#include <vector>

struct FileDialogFilterEntry {
    QString Description;  // exactly as the filter text gives it: "TangomasuData(*.tmd) "
    QStringList Patterns; // "*.tmd"; "*.*" becomes "*" so that names without a dot show too
    // The QFileDialog entry: "TangomasuData(*.tmd)  (*.tmd)". With the dialog option
    // QFileDialog::HideNameFilterDetails it is shown as its description: Qt then hides the
    // trailing "(patterns)" part and shows the rest with runs of spaces made single and the
    // ends trimmed ("TangomasuData(*.tmd)"), which is also what selectedNameFilter() returns.
    QString NameFilter;
};

// The entries of a filter text in their order.
std::vector<FileDialogFilterEntry> FileDialogFilterEntries(const Bytes& filter);
