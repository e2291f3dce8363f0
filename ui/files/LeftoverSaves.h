// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The question a save cut off in place leads to (core/files/SaveRecovery.h): at the start of the
// program, and before a file is opened, each such save is named with the copy of the old
// contents, and the user chooses whether to put them back. はい puts them back (a failure is
// shown in the error box); いいえ leaves the file and the copy as they are, to be asked again.

#include "core/files/FilePath.h"

class QWidget;

// Every save cut off, oldest first.
void OfferLeftoverSaves(QWidget* parent);

// Those that saved into `file`, by whichever of its names.
void OfferLeftoverSavesOf(const FilePath& file, QWidget* parent);
