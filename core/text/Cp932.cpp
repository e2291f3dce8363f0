// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/Cp932.h"

#include <cstdint>
#include <memory>

namespace cp932 {
namespace {

struct Cp932Pair {
    char16_t unicode;
    std::uint16_t code;
};

#include "core/text/Cp932Table.inc"

constexpr char16_t kReplacement = 0xFFFD;

constexpr bool isLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

constexpr bool isTrailByte(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

constexpr int leadIndex(unsigned char lead) {
    return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1);
}

static_assert(leadIndex(0xFC) == kLeadCount - 1);

constexpr char16_t kLeadMark = 0xFFFF;

// A lead byte followed by a byte of the trail range is one two-byte cell, decodable or not;
// a lead byte followed by anything else stands alone, so a stray lead byte never swallows the
// space, digit or line break after it.
struct Step {
    char16_t unit;
    std::size_t length;
    bool valid;
};

inline Step decodeAt(const unsigned char* p, std::size_t remaining) {
    const char16_t single = kSingleByte[p[0]];
    if (single != kLeadMark)
        return {single, 1, single != kReplacement};
    if (remaining < 2 || !isTrailByte(p[1]))
        return {kReplacement, 1, false};
    const char16_t u = kDoubleByte[leadIndex(p[0]) * kTrailCount + (p[1] - kTrailFirst)];
    return {u, 2, u != kReplacement};
}

// The generated pairs are sorted for reading; a flat table over the basic plane, filled once,
// makes each lookup one index.
const std::uint16_t* encodeTable() {
    static const auto table = [] {
        auto t = std::make_unique<std::uint16_t[]>(0x10000); // 0: no code (U+0000 is handled first)
        for (const Cp932Pair& p : kEncode)
            t[p.unicode] = p.code;
        return t;
    }();
    return table.get();
}

std::optional<std::uint16_t> codeOf(char32_t c) {
    if (c < 0x80)
        return static_cast<std::uint16_t>(c); // ASCII maps to itself, 0x5C and 0x7E included
    if (c > 0xFFFF)
        return std::nullopt;
    const std::uint16_t code = encodeTable()[c];
    if (code == 0)
        return std::nullopt;
    return code;
}

void append(std::string& out, std::uint16_t code) {
    if (code >= 0x100)
        out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
}

} // namespace

std::u16string decode(std::string_view bytes) {
    // Never more units than bytes: write into a buffer of that size, then trim.
    std::u16string out(bytes.size(), u'\0');
    char16_t* dst = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const char16_t single = kSingleByte[p[i]];
        if (single != kLeadMark) { // ASCII, half-width katakana or an undecodable single byte
            *dst++ = single;
            ++i;
            continue;
        }
        const Step s = decodeAt(p + i, n - i);
        *dst++ = s.unit;
        if (!s.valid && s.length == 2)
            *dst++ = kReplacement; // one mark per byte that has no character
        i += s.length;
    }
    out.resize(static_cast<std::size_t>(dst - out.data()));
    return out;
}

bool isDecodable(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const Step s = decodeAt(p + i, n - i);
        if (!s.valid)
            return false;
        i += s.length;
    }
    return true;
}

std::optional<std::string> encodeChar(char32_t codePoint) {
    const auto code = codeOf(codePoint);
    if (!code)
        return std::nullopt;
    std::string out;
    append(out, *code);
    return out;
}

std::optional<std::string> encode(std::u16string_view text) {
    const std::uint16_t* table = encodeTable();
    std::string out(text.size() * 2, '\0'); // at most two bytes per unit
    char* dst = out.data();
    for (const char16_t u : text) {
        if (u < 0x80) {
            *dst++ = static_cast<char>(u);
            continue;
        }
        // Every CP932 character is in the basic plane, so a surrogate (paired or not) has no
        // code; the table holds none for them.
        const std::uint16_t code = table[u];
        if (code == 0)
            return std::nullopt;
        if (code >= 0x100)
            *dst++ = static_cast<char>(code >> 8);
        *dst++ = static_cast<char>(code & 0xFF);
    }
    out.resize(static_cast<std::size_t>(dst - out.data()));
    return out;
}

namespace {
// One UTF-8 sequence at `p[i]`: its code point and length, or length 0 when the bytes there
// are not a well-formed sequence.
struct Utf8Step {
    char32_t c;
    std::size_t length;
};
Utf8Step utf8At(const unsigned char* p, std::size_t n, std::size_t i) {
    const unsigned char b = p[i];
    char32_t c;
    std::size_t len;
    char32_t min;
    if (b < 0x80) {
        c = b, len = 1, min = 0;
    } else if ((b & 0xE0) == 0xC0) {
        c = b & 0x1F, len = 2, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        c = b & 0x0F, len = 3, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        c = b & 0x07, len = 4, min = 0x10000;
    } else {
        return {0, 0};
    }
    if (n - i < len)
        return {0, 0};
    for (std::size_t k = 1; k < len; ++k) {
        if ((p[i + k] & 0xC0) != 0x80)
            return {0, 0};
        c = (c << 6) | (p[i + k] & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {0, 0}; // overlong forms and encoded surrogates are not UTF-8
    return {c, len};
}
} // namespace

std::optional<std::string> fromUtf8(std::string_view utf8) {
    // A byte outside a well-formed sequence decodes to U+FFFD, and so does an encoded
    // surrogate; neither has a code, so malformed UTF-8 has no CP932 form either.
    return encode(decodeUtf8(utf8));
}

std::string encodeOrMark(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (const auto code = codeOf(c)) // a lone surrogate has no code either
            append(out, *code);
        else
            out.push_back('?');
    }
    return out;
}

std::u16string decodeUtf8(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    for (std::size_t i = 0; i < n;) {
        const Utf8Step step = utf8At(p, n, i);
        if (step.length == 0) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        if (step.c > 0xFFFF) {
            out.push_back(static_cast<char16_t>(0xD800 + ((step.c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((step.c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(step.c));
        }
        i += step.length;
    }
    return out;
}

std::size_t charLength(std::string_view bytes, std::size_t pos) {
    return pos + 1 < bytes.size() && isLeadByte(static_cast<unsigned char>(bytes[pos])) ? 2 : 1;
}

} // namespace cp932
