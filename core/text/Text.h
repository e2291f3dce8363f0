// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's text: code page 932 (Shift-JIS) bytes in a std::string. Equality is byte
// equality and lengths count bytes. QString appears only inside widgets (see QtText.h).

#include <string>

using Bytes = std::string;

// The CP932 bytes of a UTF-8 source literal: "残念でした。"_sj. Every literal of the program's
// own texts is encodable; an unencodable one is a programming error and aborts in debug builds.
Bytes operator""_sj(const char* utf8, std::size_t length);

// The error box's full-stop rule: a "." is added when the message's last character (its first
// byte, for a double-byte character) sorts after ".". Messages ending in ")" keep their end.
Bytes WithFullStop(const Bytes& message);
