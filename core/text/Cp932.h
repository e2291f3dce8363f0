// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Exact Windows code page 932, both directions, from a generated table (tools/gen_cp932.py).
// Plain C++: no locale, no iconv, no Qt converter, so every platform gives the same bytes.

#include <optional>
#include <string>
#include <string_view>

namespace cp932 {

// Decodes bytes as Windows does. A byte or byte pair with no character becomes U+FFFD, one per
// undecodable byte (a lead byte at the very end included).
std::u16string decode(std::string_view bytes);

// True when every byte sequence in `bytes` decodes to a character.
bool isDecodable(std::string_view bytes);

// Encodes UTF-16 text with Windows' preferred code for each character; nullopt when any
// character (or an unpaired surrogate) has no code.
std::optional<std::string> encode(std::u16string_view text);

// Encodes one code point; nullopt when it has none.
std::optional<std::string> encodeChar(char32_t codePoint);

// Encodes text that comes from the system (file and folder names, device names, the C
// library's messages) for showing it: each character without a code, and each unpaired
// surrogate, becomes "?", as the system's own code-page conversion does.
std::string encodeOrMark(std::u16string_view text);

// UTF-8 as the system gives it to UTF-16: each byte that is not part of a well-formed UTF-8
// sequence becomes U+FFFD (which encodeOrMark then shows as "?").
std::u16string decodeUtf8(std::string_view utf8);

// UTF-8 (the source files' encoding) to CP932; nullopt when a character has no code.
std::optional<std::string> fromUtf8(std::string_view utf8);

// Byte length of the character that starts at `bytes[pos]` (1 or 2; 1 for a lone lead byte
// at the end).
std::size_t charLength(std::string_view bytes, std::size_t pos);

} // namespace cp932
