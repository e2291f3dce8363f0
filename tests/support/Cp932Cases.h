// SPDX-License-Identifier: GPL-3.0-or-later
// The codec's table of byte sequences whose Windows meaning is known, in both directions. The
// codec's own tests and the Qt crossing's tests read the same rows, so that the crossing is held
// to exactly what the codec does; plain C++, so that the Windows build of the core's tests (which
// has no Qt) reads them too.

#pragma once

#include <string_view>

namespace cp932cases {

struct Decoding {
    const char* name;
    std::string_view bytes;
    std::u16string_view text;
    bool decodable; // false: the text has a mark for each byte that does not decode
};

inline constexpr Decoding kDecodings[] = {
    {"ascii, backslash and tilde stay", "C:\\a~b", u"C:\\a~b", true},
    {"control bytes are themselves", "\x1A\x1C\x7F\t", u"\x1A\x1C\x7F\t", true},
    {"half-width katakana", "\xB7\xAC\xDD\xBE\xD9", u"ｷｬﾝｾﾙ", true},
    {"hiragana and kanji", "\x8E\x63\x94\x4F\x82\xC5\x82\xB5\x82\xBD\x81\x42", u"残念でした。",
     true},
    {"trail byte 0x5C is not a backslash", "\x83\x5C\x95\x5C", u"ソ表", true},
    {"wave dash is the full-width tilde", "\x81\x60", u"\uFF5E", true},
    {"minus is the full-width hyphen-minus", "\x81\x7C", u"\uFF0D", true},
    {"NEC row 13", "\x87\x40\x87\x54", u"①Ⅰ", true},
    {"IBM row FA", "\xFA\x40\xFA\x5C", u"ⅰ纊", true},
    {"NEC-selected rows give the same characters", "\xEE\xEF\xED\x40", u"ⅰ纊", true},
    {"0x80, 0xA0 and 0xFD-0xFF have characters", "\x80\xA0\xFD\xFE\xFF",
     u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3", true},
    {"user-defined area", "\xF0\x40\xF9\xFC", u"\uE000\uE757", true},
    {"lead byte at the end", "A\x82", u"A\uFFFD", false},
    {"lead byte before a line break keeps the break", "\x82\nB", u"\uFFFD\nB", false},
    {"lead byte before 0x7F keeps the 0x7F", "\x81\x7F", u"\uFFFD\x7F", false},
    {"unassigned pair: one mark per byte", "\x85\x40z", u"\uFFFD\uFFFDz", false},
    {"pair past the end of the IBM rows", "\xFC\x4B\xFC\x4C", u"\u9ED1\uFFFD\uFFFD", false},
    {"lead byte of an empty row", "\xEB\x9F", u"\uFFFD\uFFFD", false},
    {"empty", "", u"", true},
};

struct Encoding {
    const char* name;
    std::u16string_view text;
    std::string_view bytes; // empty where the text has no code
    bool encodable;
};

inline constexpr Encoding kEncodings[] = {
    {"ascii, backslash and tilde", u"C:\\a~b", "C:\\a~b", true},
    {"half-width katakana", u"ｷｬﾝｾﾙ", "\xB7\xAC\xDD\xBE\xD9", true},
    {"hiragana and kanji", u"残念でした。", "\x8E\x63\x94\x4F\x82\xC5\x82\xB5\x82\xBD\x81\x42",
     true},
    {"full-width tilde", u"\uFF5E", "\x81\x60", true},
    {"full-width hyphen-minus", u"\uFF0D", "\x81\x7C", true},
    {"full-width backslash", u"\uFF3C", "\x81\x5F", true},
    {"NEC row 13 only", u"①", "\x87\x40", true},
    {"NEC row 13 before IBM (Roman numeral)", u"Ⅰ", "\x87\x54", true},
    {"NEC row 13 before IBM (numero)", u"№", "\x87\x82", true},
    {"JIS row before NEC row 13 (because)", u"∵", "\x81\xE6", true},
    {"JIS row before NEC row 13 (nearly equal)", u"≒", "\x81\xE0", true},
    {"JIS row before NEC row 13 (intersection)", u"∩", "\x81\xBF", true},
    {"JIS row before NEC-selected and IBM (not sign)", u"\uFFE2", "\x81\xCA", true},
    {"IBM before NEC-selected (small Roman numeral)", u"ⅰ", "\xFA\x40", true},
    {"IBM before NEC-selected (kanji)", u"纊", "\xFA\x5C", true},
    {"IBM before NEC-selected (broken bar)", u"\uFFE4", "\xFA\x55", true},
    {"0x80, 0xA0 and 0xFD", u"\u0080\uF8F0\uF8F1\uF8F3", "\x80\xA0\xFD\xFF", true},
    {"user-defined area", u"\uE000\uE757", "\xF0\x40\xF9\xFC", true},
    {"empty", u"", "", true},
    {"wave dash has no Windows code", u"\u301C", "", false},
    {"minus sign has no Windows code", u"\u2212", "", false},
    {"yen sign", u"a\u00A5", "", false},
    {"overline", u"\u203E", "", false},
    {"e acute", u"caf\u00E9", "", false},
    {"emoji", u"\U0001F600", "", false},
    {"unpaired high surrogate", u"a\xD83D", "", false},
    {"unpaired low surrogate", u"\xDE00z", "", false},
    {"replacement character", u"\uFFFD", "", false},
};

} // namespace cp932cases
