// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one crossing between the program's CP932 bytes and Qt's QString, at the widgets, and
// between a path as a file dialog gives it and the program's FilePath.

#include "core/files/FilePath.h"
#include "core/text/Text.h"

#include <QString>
#include <QStringView>
#include <optional>

// Bytes to display text; undecodable bytes show as U+FFFD.
QString toQString(const Bytes& cp932);

// Display text to bytes; nullopt when a character has no CP932 code.
std::optional<Bytes> fromQString(QStringView text);

// A path as Qt gives it (a file dialog's choice) as the system's own path: no CP932 on the
// way, so a name with any character opens.
FilePath FilePathFromQString(const QString& path);

// The system's path as Qt shows it, for handing it back to a dialog.
QString QStringFromFilePath(const FilePath& path);
