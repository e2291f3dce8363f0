// SPDX-License-Identifier: GPL-3.0-or-later
// The CP932 codec against byte sequences whose Windows meaning is known, the encode-or-mark
// for names the system gives, the full-stop rule of the error box, and the _sj literals the
// program's texts are written with.

#include "core/text/Cp932.h"
#include "core/text/Text.h"
#include "tests/support/CoreFixtures.h"
#include "tests/support/Cp932Cases.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

namespace {

// ---- decoding

class Decode : public testing::TestWithParam<cp932cases::Decoding> {};

// Each row carries text even where the bytes are not decodable, so decode and isDecodable are
// separate promises: the first must return the listed text in either case, the second alone
// reports whether the bytes are valid.
TEST_P(Decode, AsWindowsDoes) {
    const cp932cases::Decoding& c = GetParam();
    const std::string input(c.bytes);
    EXPECT_EQ(cp932::decode(input), std::u16string(c.text));
    EXPECT_EQ(cp932::isDecodable(input), c.decodable);
}

INSTANTIATE_TEST_SUITE_P(Cp932, Decode, testing::ValuesIn(cp932cases::kDecodings), CaseName());

// ---- encoding

// UTF-16 as UTF-8; nullopt for an unpaired surrogate, which UTF-8 cannot carry.
std::optional<std::string> Utf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // The bound on i + 1 comes before the reads of the next unit. A pair joins into one
        // character: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // The low half is used up here; left for the next turn, it would look unpaired and
            // turn the whole result into nullopt.
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            // Reached by a high half with no low half after it, and by a low half with no high
            // half before it.
            return std::nullopt;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+3042 becomes E3 81 82. Surrogates lie in this
            // range too, which is why they must be dealt with before the length is chosen.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Four bytes carry 3, 6, 6 and 6 bits: U+1F600 becomes F0 9F 98 80.
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

class Encode : public testing::TestWithParam<cp932cases::Encoding> {};

// One row drives up to three entry points, which must agree: encode always, fromUtf8 when the text
// has a UTF-8 form, and encodeChar when the text is a single character.
TEST_P(Encode, WithWindowsPreferredCode) {
    const cp932cases::Encoding& c = GetParam();
    const std::u16string input(c.text);
    // A character without a code is expected as nullopt, so that "cannot be encoded" stays
    // distinct from an empty result.
    const std::optional<std::string> expected =
        c.encodable ? std::optional<std::string>(std::string(c.bytes)) : std::nullopt;
    EXPECT_EQ(Hex(cp932::encode(input)), Hex(expected));
    // Text with an unpaired surrogate has no UTF-8 form, so such a row checks the UTF-16 side
    // only.
    if (const auto utf8 = Utf8(input)) {
        EXPECT_EQ(Hex(cp932::fromUtf8(*utf8)), Hex(expected));
    }
    if (input.size() == 1 && (input[0] < 0xD800 || input[0] >= 0xE000)) {
        EXPECT_EQ(Hex(cp932::encodeChar(input[0])), Hex(expected));
    }
    // Two units that form a pair are one character for encodeChar, so they are joined by the same
    // sum as in Utf8 above.
    if (input.size() == 2 && input[0] >= 0xD800 && input[0] < 0xDC00 && input[1] >= 0xDC00 &&
        input[1] < 0xE000) {
        EXPECT_EQ(
            Hex(cp932::encodeChar(0x10000 + ((input[0] - 0xD800) << 10) + (input[1] - 0xDC00))),
            Hex(expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Cp932, Encode, testing::ValuesIn(cp932cases::kEncodings), CaseName());

struct MalformedCase {
    const char* name;
    std::string input;
};

class FromUtf8 : public testing::TestWithParam<MalformedCase> {};

// One bad sequence rejects the whole input: "a\x80" gives nothing, not "a". This is stricter than
// decodeUtf8, tested below, which puts marks in place of the bad bytes.
TEST_P(FromUtf8, RejectsMalformedUtf8) {
    EXPECT_EQ(Hex(cp932::fromUtf8(GetParam().input)), Hex(std::nullopt));
}

// The overlong and out-of-range rows have well-formed lead and continuation bits, so only a check
// of the decoded value or its range catches them: C0 AF would be 0x2F, ED A0 80 would be 0xD800,
// and F4 90 80 80 would be 0x110000.
INSTANTIATE_TEST_SUITE_P(Cp932, FromUtf8,
                         testing::Values(MalformedCase{"lone continuation byte", "a\x80"},
                                         MalformedCase{"truncated sequence", "\xE3\x81"},
                                         MalformedCase{"overlong slash", "\xC0\xAF"},
                                         MalformedCase{"overlong three-byte", "\xE0\x81\x81"},
                                         MalformedCase{"encoded surrogate", "\xED\xA0\x80"},
                                         MalformedCase{"beyond U+10FFFF", "\xF4\x90\x80\x80"},
                                         MalformedCase{"five-byte form", "\xF8\x88\x80\x80\x80"}),
                         CaseName());

// ---- text the system gives: encode or mark

struct MarkCase {
    const char* name;
    std::u16string input;
    std::string expected;
};

class EncodeOrMark : public testing::TestWithParam<MarkCase> {};

// The result is always text: each character without a code becomes one "?", and the characters
// around it are kept.
TEST_P(EncodeOrMark, MarksWhatHasNoCode) {
    EXPECT_EQ(Hex(cp932::encodeOrMark(GetParam().input)), Hex(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cp932, EncodeOrMark,
    testing::Values(MarkCase{"all encodable", u"どうぶつ ｷｬﾝｾﾙ\\~", "どうぶつ ｷｬﾝｾﾙ\\~"_sj},
                    MarkCase{"e acute", u"caf\u00E9", "caf?"},
                    MarkCase{"emoji is one character", u"a\U0001F600b", "a?b"},
                    MarkCase{"unpaired high surrogate", std::u16string{u'a', 0xD83D}, "a?"},
                    MarkCase{"unpaired low surrogate", std::u16string{0xDE00, u'z'}, "?z"},
                    MarkCase{"wave dash has no code", u"\u301C\uFF5E", "?\x81\x60"},
                    MarkCase{"replacement character", u"\uFFFD", "?"}, MarkCase{"empty", u"", ""}),
    CaseName());

struct Utf8Case {
    const char* name;
    std::string input;
    std::u16string expected;
};

class DecodeUtf8 : public testing::TestWithParam<Utf8Case> {};

// Here marks are counted per byte, unlike the "?" of encodeOrMark: the truncated E3 81 gives two
// U+FFFD, and the encoded surrogate ED A0 80 gives three.
TEST_P(DecodeUtf8, MarksEachByteOutsideASequence) {
    EXPECT_EQ(cp932::decodeUtf8(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cp932, DecodeUtf8,
    testing::Values(Utf8Case{"ascii", "a/b.tmd", u"a/b.tmd"},
                    Utf8Case{"Japanese", "\xE5\x8A\xB9\xE6\x9E\x9C", u"効果"},
                    Utf8Case{"beyond the basic plane", "\xF0\x9F\x98\x80", u"\U0001F600"},
                    Utf8Case{"lone continuation byte", "a\x80z", u"a\uFFFDz"},
                    Utf8Case{"truncated sequence", "\xE3\x81", u"\uFFFD\uFFFD"},
                    Utf8Case{"invalid bytes", "a\xFF\xFE", u"a\uFFFD\uFFFD"},
                    Utf8Case{"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}),
    CaseName());

// ---- every code

// Every byte and every lead/trail pair that decodes encodes back to itself, unless it is one of
// the duplicate codes whose character Windows writes with another, preferred code.
TEST(Cp932, EveryCodeRoundTrips) {
    int decodable = 0;
    int duplicates = 0;
    std::set<int> duplicateLeads;
    // An ASSERT that fails in here leaves only this lambda, so the loops go on with the next code
    // and the totals are still compared at the end.
    auto check = [&](const std::string& code) {
        if (!cp932::isDecodable(code))
            return;
        ++decodable;
        const std::u16string text = cp932::decode(code);
        ASSERT_EQ(text.size(), 1u) << Hex(code);
        const auto back = cp932::encode(text);
        ASSERT_TRUE(back) << Hex(code);
        if (*back == code)
            return;
        ++duplicates;
        // Without the cast a lead such as 0xED would be stored as a negative number where char is
        // signed, and the set below would not match.
        duplicateLeads.insert(static_cast<unsigned char>(code[0]));
        // A duplicate may change its bytes but not its meaning: the preferred code must decode to
        // the same character.
        EXPECT_EQ(cp932::decode(*back), text);
    };
    for (int b = 0; b < 256; ++b)
        check(std::string(1, char(b)));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        // The jump happens inside the body, so lead 0xE0 itself is still tried before the loop
        // moves on to 0xE1.
        if (lead == 0xA0)
            lead = 0xE0; // 0xA0-0xDF are single bytes
        // The range is deliberately wider than the valid trails, 0x7F for one; check drops
        // whatever does not decode.
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            check(std::string{char(lead), char(trail)});
    }
    std::printf("%d decodable codes, %d duplicates of a preferred code\n", decodable, duplicates);
    // The 196 single bytes are the 256 values less 60 lead bytes: 31 from 81 to 9F and 29 from E0
    // to FC. The second figure counts the pairs.
    EXPECT_EQ(decodable, 196 + 9604);
    EXPECT_EQ(duplicates, 398);
    // Rows FB-FC are the preferred codes of their NEC-selected twins; FA holds both kinds.
    EXPECT_EQ(duplicateLeads, (std::set<int>{0x87, 0xED, 0xEE, 0xFA}));
}

// The encoder knows no character that no code decodes to (no best fit), and misses none.
TEST(Cp932, EveryEncodableCharacterDecodesBack) {
    // A set, because duplicate codes decode to the same character, which must count once.
    std::set<char16_t> decoded;
    for (int b = 0; b < 256; ++b) {
        const std::string code(1, char(b));
        if (cp932::isDecodable(code))
            decoded.insert(cp932::decode(code)[0]);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead == 0xA0)
            lead = 0xE0;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const std::string code{char(lead), char(trail)};
            if (cp932::isDecodable(code))
                decoded.insert(cp932::decode(code)[0]);
        }
    }
    std::size_t encodable = 0;
    // The counter is wider than 16 bits on purpose: a char16_t would wrap from 0xFFFF to 0 and the
    // loop would not end.
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const auto code = cp932::encodeChar(c);
        // Surrogate halves are not characters, so encodeChar must refuse them whatever the set
        // holds.
        const bool known = decoded.count(char16_t(c)) > 0 && (c < 0xD800 || c > 0xDFFF);
        ASSERT_EQ(code.has_value(), known) << std::hex << unsigned(c);
        if (!code)
            continue;
        ++encodable;
        ASSERT_EQ(cp932::decode(*code), std::u16string(1, char16_t(c)));
    }
    // If some code decoded to a surrogate, the set would be larger than this count. With the
    // totals of the test above, both are 9800 - 398 = 9402.
    EXPECT_EQ(encodable, decoded.size());
    // The loop ends at 0xFFFF, so two samples stand for what lies above: a character outside the
    // basic plane, and a value past the last code point, 0x10FFFF.
    EXPECT_FALSE(cp932::encodeChar(0x1F600));
    EXPECT_FALSE(cp932::encodeChar(0x110000));
}

// ---- character lengths

struct LengthCase {
    const char* name;
    std::string input;
    std::size_t pos;
    std::size_t length;
};

class CharLength : public testing::TestWithParam<LengthCase> {};

// The length is 2 only when a lead byte has a byte after it. A lead byte at the very end counts as
// 1, so stepping by the length stays within the string.
TEST_P(CharLength, CountsALeadByteAndItsTrail) {
    EXPECT_EQ(cp932::charLength(GetParam().input, GetParam().pos), GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(Cp932, CharLength,
                         testing::Values(LengthCase{"ascii", "ab", 0, 1},
                                         LengthCase{"half-width katakana", "\xB7\xAC", 0, 1},
                                         LengthCase{"kanji", "\x95\x5C", 0, 2},
                                         LengthCase{"user-defined lead byte", "\xF0\x40", 0, 2},
                                         LengthCase{"lead byte at the end", "a\x82", 1, 1},
                                         LengthCase{"0xA0 and 0xFD are single", "\xA0\xFD\x40", 1,
                                                    1}),
                         CaseName());

// ---- the error box's full stop

struct FullStopCase {
    const char* name;
    Bytes message;
    Bytes expected;
};

class FullStop : public testing::TestWithParam<FullStopCase> {};

// The last character, not the last byte, is compared with the stop, 0x2E. A slash (0x2F) gets a
// stop; a space (0x20), a bracket (0x29) and the stop itself do not. An empty message stays empty.
TEST_P(FullStop, IsAddedAfterACharacterThatSortsAfterTheStop) {
    EXPECT_EQ(Hex(WithFullStop(GetParam().message)), Hex(GetParam().expected));
}

// The bracket rows show why characters must be walked from the start: in 81 81 29 the first two
// bytes pair up and the bracket stands alone, while in 61 81 29 the lead byte takes the bracket as
// its trail, so a stop is added.
INSTANTIATE_TEST_SUITE_P(
    Text, FullStop,
    testing::Values(FullStopCase{"ends in kana", "ﾌｧｲﾙが見つかりません"_sj,
                                 "ﾌｧｲﾙが見つかりません."_sj},
                    FullStopCase{"ends in a bracket", "I/O ｴﾗｰ (112)"_sj, "I/O ｴﾗｰ (112)"_sj},
                    FullStopCase{"ends in a letter", "abc", "abc."},
                    FullStopCase{"ends in a full stop", "abc.", "abc."},
                    FullStopCase{"ends in a slash", "a/", "a/."},
                    FullStopCase{"ends in a space", "a ", "a "},
                    FullStopCase{"ends in a long vowel mark (trail 0x5B)", "\x81\x5B", "\x81\x5B."},
                    FullStopCase{"double-byte character then bracket", "\x81\x81)", "\x81\x81)"},
                    FullStopCase{"lead byte swallows the bracket", "a\x81)", "a\x81)."},
                    FullStopCase{"empty", "", ""}),
    CaseName());

// ---- the literals of the program's texts

struct LiteralCase {
    const char* name;
    Bytes actual;
    std::string expected;
};

class SjLiteral : public testing::TestWithParam<LiteralCase> {};

TEST_P(SjLiteral, IsTheTextsCp932Bytes) {
    EXPECT_EQ(Hex(GetParam().actual), Hex(GetParam().expected));
}

// Expected bytes outside ASCII are spelled in hex, so the rows do not lean on the conversion they
// test.
INSTANTIATE_TEST_SUITE_P(
    Text, SjLiteral,
    testing::Values(LiteralCase{"cancel", "ｷｬﾝｾﾙ"_sj, "\xB7\xAC\xDD\xBE\xD9"},
                    LiteralCase{"sorry", "残念でした。"_sj,
                                "\x8E\x63\x94\x4F\x82\xC5\x82\xB5\x82\xBD\x81\x42"},
                    LiteralCase{"I/O error", "I/O ｴﾗｰ (%d)"_sj, "I/O \xB4\xD7\xB0 (%d)"},
                    LiteralCase{"backslash and tilde", "C:\\~"_sj, "C:\\~"},
                    LiteralCase{"full-width tilde", "～"_sj, "\x81\x60"},
                    LiteralCase{"font name", "ＭＳ Ｐゴシック"_sj,
                                "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E"}),
    CaseName());

// Figures only: decoding a large file must stay far below a second per 100 MB.
TEST(Cp932, DecodeSpeed) {
    const char* wanted = std::getenv("TANGOMASU_CP932_BENCH_MB");
    // An unset variable, or one that is not a positive number, gives 8 MB.
    const long megabytes = wanted && std::atol(wanted) > 0 ? std::atol(wanted) : 8;
    const Bytes sample = "単語ﾋﾞﾝｺﾞ,word ～①ⅰ\r\n"_sj;
    Bytes input;
    input.reserve(std::size_t(megabytes) << 20);
    // Only whole samples are added, so the input never ends inside a double-byte character, though
    // it may fall a little short of the size asked for.
    while (input.size() + sample.size() <= std::size_t(megabytes) << 20)
        input += sample;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const std::u16string text = cp932::decode(input);
    const auto decoded = Clock::now();
    const auto back = cp932::encode(text);
    const auto encoded = Clock::now();
    ASSERT_TRUE(back);
    // The strings are compared inside EXPECT_TRUE because EXPECT_EQ would print megabytes of text
    // on a failure. Equality also needs every character of the sample to be in its preferred code.
    EXPECT_TRUE(*back == input);
    const double decodeMs = std::chrono::duration<double, std::milli>(decoded - start).count();
    const double encodeMs = std::chrono::duration<double, std::milli>(encoded - decoded).count();
    // The speed is printed and not asserted, so a slow machine does not fail the test. 8 MB in 40
    // ms would show as 200 MB/s.
    std::printf("decode %ld MB: %.1f ms (%.0f MB/s); encode back: %.1f ms\n", megabytes, decodeMs,
                megabytes / (decodeMs / 1e3), encodeMs);
}

} // namespace
