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

// UTF-8 (the source files' encoding) to CP932; nullopt when a character has no code.
std::optional<std::string> fromUtf8(std::string_view utf8);

// Byte length of the character that starts at `bytes[pos]` (1 or 2; 1 for a lone lead byte
// at the end).
std::size_t charLength(std::string_view bytes, std::size_t pos);

} // namespace cp932
