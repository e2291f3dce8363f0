#pragma once
// The one crossing between the program's CP932 bytes and Qt's QString: at widgets, and where a
// file name chosen in a dialog becomes the program's bytes.

#include "platform/Text.h"

#include <QString>
#include <optional>

// Bytes to display text; undecodable bytes show as U+FFFD.
QString toQString(const Bytes& cp932);

// Display text to bytes; nullopt when a character has no CP932 code.
std::optional<Bytes> fromQString(const QString& text);
