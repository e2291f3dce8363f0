// The CP932 codec against byte sequences whose Windows meaning is known, the full-stop rule of
// the error box, and the _sj literals the program's texts are written with.

#include "platform/Cp932.h"
#include "platform/QtText.h"
#include "platform/Text.h"

#include <QElapsedTimer>
#include <QtTest>

#include <set>

namespace {

// The view borrows the array's bytes, so the array must outlive it; a temporary such as
// input.toUtf8() lasts only to the end of the full expression. The length is passed explicitly, so
// a zero byte does not end the text.
std::string_view view(const QByteArray& b) {
    return {b.constData(), static_cast<std::size_t>(b.size())};
}

QByteArray bytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

QString utf16(const std::u16string& s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// Borrows the string's UTF-16 units as the other overload borrows bytes, unpaired surrogates
// included, so encode() can hand such text to the codec unchanged.
std::u16string_view view(const QString& s) {
    return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
}

// Keeps "no code" apart from "empty text": nullopt gives "(none)" and an empty string gives "".
// The comparisons go through it so that a failure prints readable bytes.
QString hex(const std::optional<std::string>& s) {
    return s ? QString::fromLatin1(bytes(*s).toHex(' ')) : QStringLiteral("(none)");
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name with
// _data added, so the two must be renamed together. The table tests pin chosen codes by hand; the
// two "every" tests walk the whole code space and check decode and encode against each other,
// which alone would not notice an error made alike in both directions.
class TestCp932 : public QObject {
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void encode_data();
    void encode();
    void fromUtf8RejectsMalformedUtf8_data();
    void fromUtf8RejectsMalformedUtf8();
    void everyCodeRoundTrips();
    void everyEncodableCharacterDecodesBack();
    void charLength_data();
    void charLength();
    void withFullStop_data();
    void withFullStop();
    void sjLiteral_data();
    void sjLiteral();
    void qtText();
    void decodeSpeed();
};

// A row is marked undecodable exactly where its expected text holds U+FFFD.
void TestCp932::decode_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("decodable");

    QTest::newRow("ascii, backslash and tilde stay")
        << QByteArray("C:\\a~b") << QStringLiteral("C:\\a~b") << true;
    QTest::newRow("control bytes are themselves")
        << QByteArray("\x1A\x1C\x7F\t") << QString::fromUtf16(u"\x1A\x1C\x7F\t") << true;
    QTest::newRow("half-width katakana")
        << QByteArray("\xB7\xAC\xDD\xBE\xD9") << QString::fromUtf16(u"ｷｬﾝｾﾙ") << true;
    QTest::newRow("hiragana and kanji")
        << QByteArray("\x8E\x63\x94\x4F\x82\xC5\x82\xB5\x82\xBD\x81\x42")
        << QString::fromUtf16(u"残念でした。") << true;
    // Both trail bytes here are 0x5C, the ASCII backslash, so a decoder that looked at single
    // bytes would split the characters.
    QTest::newRow("trail byte 0x5C is not a backslash")
        << QByteArray("\x83\x5C\x95\x5C") << QString::fromUtf16(u"ソ表") << true;
    QTest::newRow("wave dash is the full-width tilde")
        << QByteArray("\x81\x60") << QString::fromUtf16(u"\uFF5E") << true;
    QTest::newRow("minus is the full-width hyphen-minus")
        << QByteArray("\x81\x7C") << QString::fromUtf16(u"\uFF0D") << true;
    QTest::newRow("NEC row 13") << QByteArray("\x87\x40\x87\x54") << QString::fromUtf16(u"①Ⅰ")
                                << true;
    QTest::newRow("IBM row FA") << QByteArray("\xFA\x40\xFA\x5C") << QString::fromUtf16(u"ⅰ纊")
                                << true;
    // The same two characters as the row above, from other codes. Decoding is therefore many to
    // one, and encode_data() settles which code is written back.
    QTest::newRow("NEC-selected rows give the same characters")
        << QByteArray("\xEE\xEF\xED\x40") << QString::fromUtf16(u"ⅰ纊") << true;
    QTest::newRow("0x80, 0xA0 and 0xFD-0xFF have characters")
        << QByteArray("\x80\xA0\xFD\xFE\xFF")
        << QString::fromUtf16(u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3") << true;
    // The first and last codes of the area: lead bytes F0 to F9 are 10 rows of 188 trail bytes,
    // 1880 codes, and U+E000 + 1879 is U+E757.
    QTest::newRow("user-defined area")
        << QByteArray("\xF0\x40\xF9\xFC") << QString::fromUtf16(u"\uE000\uE757") << true;
    QTest::newRow("lead byte at the end")
        << QByteArray("A\x82") << QString::fromUtf16(u"A\uFFFD") << false;
    // A line break (0x0A) cannot be a trail byte, so only the lead byte becomes a mark and the
    // next byte is read afresh. Consuming both would join two lines of a damaged file.
    QTest::newRow("lead byte before a line break keeps the break")
        << QByteArray("\x82\nB") << QString::fromUtf16(u"\uFFFD\nB") << false;
    // 0x7F is the gap inside the trail range 0x40 to 0xFC, so it too is kept as a character of its
    // own.
    QTest::newRow("lead byte before 0x7F keeps the 0x7F")
        << QByteArray("\x81\x7F") << QString::fromUtf16(u"\uFFFD\x7F") << false;
    // 0x40 can be a trail byte, so here both bytes are consumed and each leaves a mark; the "@"
    // that 0x40 would be alone does not appear.
    QTest::newRow("unassigned pair: one mark per byte")
        << QByteArray("\x85\x40z") << QString::fromUtf16(u"\uFFFD\uFFFDz") << false;
    QTest::newRow("pair past the end of the IBM rows")
        << QByteArray("\xFC\x4B\xFC\x4C") << QString::fromUtf16(u"\u9ED1\uFFFD\uFFFD") << false;
    QTest::newRow("lead byte of an empty row")
        << QByteArray("\xEB\x9F") << QString::fromUtf16(u"\uFFFD\uFFFD") << false;
    QTest::newRow("empty") << QByteArray() << QString() << true;
}

void TestCp932::decode() {
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    QFETCH(bool, decodable);
    QCOMPARE(utf16(cp932::decode(view(input))), expected);
    QCOMPARE(cp932::isDecodable(view(input)), decodable);
    // The widget-side conversion must give the same text as the codec, marks included.
    QCOMPARE(toQString(std::string(view(input))), expected);
}

void TestCp932::encode_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("encodable");
    QTest::addColumn<QByteArray>("expected");

    // The expected bytes are read up to the first zero byte, so a row built this way cannot expect
    // a NUL in its code.
    auto code = [](const char* name, const char16_t* text, const char* bytes) {
        QTest::newRow(name) << QString::fromUtf16(text) << true << QByteArray(bytes);
    };
    auto none = [](const char* name, const char16_t* text) {
        QTest::newRow(name) << QString::fromUtf16(text) << false << QByteArray();
    };
    code("ascii, backslash and tilde", u"C:\\a~b", "C:\\a~b");
    code("half-width katakana", u"ｷｬﾝｾﾙ", "\xB7\xAC\xDD\xBE\xD9");
    code("hiragana and kanji", u"残念でした。", "\x8E\x63\x94\x4F\x82\xC5\x82\xB5\x82\xBD\x81\x42");
    code("full-width tilde", u"\uFF5E", "\x81\x60");
    code("full-width hyphen-minus", u"\uFF0D", "\x81\x7C");
    code("full-width backslash", u"\uFF3C", "\x81\x5F");
    code("NEC row 13 only", u"①", "\x87\x40");
    // From here to the broken bar, the rows fix which code wins when several decode to one
    // character: a JIS row first, then NEC row 13, then the IBM rows, and the NEC-selected rows
    // last. For example, FA40 and EEEF both decode to ⅰ, and FA40 is written.
    code("NEC row 13 before IBM (Roman numeral)", u"Ⅰ", "\x87\x54");
    code("NEC row 13 before IBM (numero)", u"№", "\x87\x82");
    code("JIS row before NEC row 13 (because)", u"∵", "\x81\xE6");
    code("JIS row before NEC row 13 (nearly equal)", u"≒", "\x81\xE0");
    code("JIS row before NEC row 13 (intersection)", u"∩", "\x81\xBF");
    code("JIS row before NEC-selected and IBM (not sign)", u"\uFFE2", "\x81\xCA");
    code("IBM before NEC-selected (small Roman numeral)", u"ⅰ", "\xFA\x40");
    code("IBM before NEC-selected (kanji)", u"纊", "\xFA\x5C");
    code("IBM before NEC-selected (broken bar)", u"\uFFE4", "\xFA\x55");
    code("0x80, 0xA0 and 0xFD", u"\u0080\uF8F0\uF8F1\uF8F3", "\x80\xA0\xFD\xFF");
    code("user-defined area", u"\uE000\uE757", "\xF0\x40\xF9\xFC");
    code("empty", u"", "");
    // The code 8160 decodes to U+FF5E, so the similar-looking U+301C is refused, not replaced by
    // its nearest match. The minus sign is refused in the same way.
    none("wave dash has no Windows code", u"\u301C");
    none("minus sign has no Windows code", u"\u2212");
    none("yen sign", u"a\u00A5");
    none("overline", u"\u203E");
    none("e acute", u"caf\u00E9");
    none("emoji", u"\U0001F600");
    none("unpaired high surrogate", u"a\xD83D");
    none("unpaired low surrogate", u"\xDE00z");
    // The mark that decode() leaves for bad bytes must have no code itself, or damaged text could
    // be saved as if it were whole.
    none("replacement character", u"\uFFFD");
}

void TestCp932::encode() {
    QFETCH(QString, input);
    QFETCH(bool, encodable);
    QFETCH(QByteArray, expected);
    const std::optional<std::string> want =
        encodable ? std::optional<std::string>(std::string(view(expected))) : std::nullopt;

    QCOMPARE(hex(cp932::encode(view(input))), hex(want));
    QCOMPARE(hex(fromQString(input)), hex(want));
    if (QString::fromUtf8(input.toUtf8()) == input) // UTF-8 cannot carry an unpaired surrogate
        QCOMPARE(hex(cp932::fromUtf8(view(input.toUtf8()))), hex(want));
    // encodeChar() takes one code point, so only rows of a single character reach it. The size
    // test comes first because front() must not be called on the empty row. The emoji row is
    // skipped, since its first unit is a surrogate; everyEncodableCharacterDecodesBack() asks for
    // U+1F600 directly.
    if (input.toUcs4().size() == 1 && !QChar::isSurrogate(input.front().unicode()))
        QCOMPARE(hex(cp932::encodeChar(input.toUcs4().front())), hex(want));
}

// Decoded leniently, several rows would give plausible characters: C0 AF is "/" and E0 81 81 is
// "A". ED A0 80 would be U+D800, and F4 90 80 80 would be U+110000, one past the last code point.
void TestCp932::fromUtf8RejectsMalformedUtf8_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("lone continuation byte") << QByteArray("a\x80");
    QTest::newRow("truncated sequence") << QByteArray("\xE3\x81");
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF");
    QTest::newRow("overlong three-byte") << QByteArray("\xE0\x81\x81");
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80");
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80");
    QTest::newRow("five-byte form") << QByteArray("\xF8\x88\x80\x80\x80");
}

void TestCp932::fromUtf8RejectsMalformedUtf8() {
    QFETCH(QByteArray, input);
    // One bad sequence refuses the whole input: the valid "a" before the lone continuation byte is
    // not returned on its own.
    QCOMPARE(hex(cp932::fromUtf8(view(input))), hex(std::nullopt));
}

// Every byte and every lead/trail pair that decodes encodes back to itself, unless it is one of
// the duplicate codes whose character Windows writes with another, preferred code.
void TestCp932::everyCodeRoundTrips() {
    int decodable = 0;
    int duplicates = 0;
    QSet<int> duplicateLeads;
    // A failed check returns from this lambda only, so the loops below go on to the remaining
    // codes.
    auto check = [&](const std::string& code) {
        if (!cp932::isDecodable(code))
            return;
        ++decodable;
        const std::u16string text = cp932::decode(code);
        QCOMPARE(int(text.size()), 1);
        const auto back = cp932::encode(text);
        QVERIFY2(back, qPrintable(QString::fromLatin1(bytes(code).toHex())));
        if (*back == code)
            return;
        ++duplicates;
        // Without the cast, a lead byte such as 0x87 would be negative where char is signed and
        // would not match the set compared at the end.
        duplicateLeads.insert(static_cast<unsigned char>(code[0]));
        // A duplicate may change its bytes on the way back, but not its character.
        QCOMPARE(cp932::decode(*back), text);
    };
    for (int b = 0; b < 256; ++b)
        check(std::string(1, char(b)));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead == 0xA0)
            lead = 0xE0; // 0xA0-0xDF are single bytes
        // The range includes 0x7F, which is no trail byte; isDecodable() turns those pairs away in
        // check().
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            check(std::string{char(lead), char(trail)});
    }
    qInfo("%d decodable codes, %d duplicates of a preferred code", decodable, duplicates);
    // 196 is the 256 single bytes less the 60 lead bytes (31 from 81 to 9F, 29 from E0 to FC).
    // 9604 counts the assigned pairs, the 1880 user-defined ones among them.
    QCOMPARE(decodable, 196 + 9604);
    QCOMPARE(duplicates, 398);
    // Rows FB-FC are the preferred codes of their NEC-selected twins; FA holds both kinds.
    QCOMPARE(duplicateLeads, (QSet<int>{0x87, 0xED, 0xEE, 0xFA}));
}

// The encoder knows no character that no code decodes to (no best fit), and misses none.
void TestCp932::everyEncodableCharacterDecodesBack() {
    std::set<char16_t> decoded;
    for (int b = 0; b < 256; ++b) {
        const std::string code(1, char(b));
        // Asking first keeps U+FFFD out of the set. Taking only the first unit is enough because
        // everyCodeRoundTrips() checks that a code decodes to exactly one.
        if (cp932::isDecodable(code))
            decoded.insert(cp932::decode(code)[0]);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        // Skips the single bytes 0xA0 to 0xDF, as in everyCodeRoundTrips().
        if (lead == 0xA0)
            lead = 0xE0;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            // The braces make a string of these two bytes; parentheses would mean a count and a
            // fill character.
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
        const bool known = decoded.count(char16_t(c)) > 0 && (c < 0xD800 || c > 0xDFFF);
        QVERIFY2(code.has_value() == known, qPrintable(QString::number(uint(c), 16)));
        if (!code)
            continue;
        ++encodable;
        QCOMPARE(cp932::decode(*code), std::u16string(1, char16_t(c)));
    }
    // Surrogates are not counted as known above, so the totals also differ if some code decodes to
    // one. By the figures of everyCodeRoundTrips(), both should be 9800 - 398 = 9402.
    QCOMPARE(encodable, decoded.size());
    QVERIFY(!cp932::encodeChar(0x1F600));
    // Cut to 16 bits this value would be 0, which has a code, so the check catches a lookup that
    // drops the high bits.
    QVERIFY(!cp932::encodeChar(0x110000));
}

void TestCp932::charLength_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("length");
    QTest::newRow("ascii") << QByteArray("ab") << 0 << 1;
    QTest::newRow("half-width katakana") << QByteArray("\xB7\xAC") << 0 << 1;
    QTest::newRow("kanji") << QByteArray("\x95\x5C") << 0 << 2;
    QTest::newRow("user-defined lead byte") << QByteArray("\xF0\x40") << 0 << 2;
    // The length stops at the end of the text, so a caller stepping by it does not run past the
    // last byte.
    QTest::newRow("lead byte at the end") << QByteArray("a\x82") << 1 << 1;
    // The position asked about is 0xFD, and the 0x40 after it could be a trail byte, so a lead
    // range reaching too far would answer 2.
    QTest::newRow("0xA0 and 0xFD are single") << QByteArray("\xA0\xFD\x40") << 1 << 1;
}

void TestCp932::charLength() {
    QFETCH(QByteArray, input);
    QFETCH(int, pos);
    QFETCH(int, length);
    QCOMPARE(int(cp932::charLength(view(input), std::size_t(pos))), length);
}

void TestCp932::withFullStop_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("expected");
    auto row = [](const char* name, const Bytes& m, const Bytes& e) {
        QTest::newRow(name) << bytes(m) << bytes(e);
    };
    row("ends in kana", "ﾌｧｲﾙが見つかりません"_sj, "ﾌｧｲﾙが見つかりません."_sj);
    row("ends in a bracket", "I/O ｴﾗｰ (112)"_sj, "I/O ｴﾗｰ (112)"_sj);
    row("ends in a letter", "abc", "abc.");
    row("ends in a full stop", "abc.", "abc.");
    row("ends in a slash", "a/", "a/.");
    row("ends in a space", "a ", "a ");
    // The trail byte 0x5B is "[" in ASCII; the rule has to look at the last character, not the
    // last byte.
    row("ends in a long vowel mark (trail 0x5B)", "\x81\x5B", "\x81\x5B.");
    row("double-byte character then bracket", "\x81\x81)", "\x81\x81)");
    // The lead byte takes the next byte with it even though ")" is no valid trail byte, so the
    // message does not count as ending in a bracket and gets its stop. In the row above, the two
    // 0x81 bytes pair up and the bracket stands alone.
    row("lead byte swallows the bracket", "a\x81)", "a\x81).");
    row("empty", "", "");
}

void TestCp932::withFullStop() {
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, expected);
    QCOMPARE(bytes(WithFullStop(std::string(view(message)))), expected);
}

void TestCp932::sjLiteral_data() {
    QTest::addColumn<QByteArray>("actual");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("cancel") << bytes("ｷｬﾝｾﾙ"_sj) << QByteArray("\xB7\xAC\xDD\xBE\xD9");
    QTest::newRow("sorry") << bytes("残念でした。"_sj)
                           << QByteArray("\x8E\x63\x94\x4F\x82\xC5\x82\xB5\x82\xBD\x81\x42");
    QTest::newRow("I/O error") << bytes("I/O ｴﾗｰ (%d)"_sj) << QByteArray("I/O \xB4\xD7\xB0 (%d)");
    QTest::newRow("backslash and tilde") << bytes("C:\\~"_sj) << QByteArray("C:\\~");
    QTest::newRow("full-width tilde") << bytes("～"_sj) << QByteArray("\x81\x60");
    QTest::newRow("font name") << bytes("ＭＳ Ｐゴシック"_sj)
                               << QByteArray(
                                      "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E");
}

void TestCp932::sjLiteral() {
    QFETCH(QByteArray, actual);
    QFETCH(QByteArray, expected);
    QCOMPARE(actual.toHex(' '), expected.toHex(' '));
}

// The widget edge: decodable bytes come back unchanged through a QString; bytes that do not
// decode show marks, which have no code, so such text can never be written back by mistake.
void TestCp932::qtText() {
    // The text uses preferred codes only. With a duplicate such as EEEF for ⅰ, the bytes would
    // come back as FA40 and the comparison below would fail.
    const Bytes original = "ソ表～①ⅰ\\~ｷｬﾝｾﾙ"_sj + "\x80\xA0\xF0\x40";
    // Five double-byte characters, two ASCII, five half-width katakana, then 0x80, 0xA0 and the
    // pair F040 make 15.
    QCOMPARE(toQString(original).size(), 15);
    const auto back = fromQString(toQString(original));
    QVERIFY(back);
    QCOMPARE(bytes(*back).toHex(' '), bytes(original).toHex(' '));
    QCOMPARE(toQString("a\x85\x40"), QString::fromUtf16(u"a\uFFFD\uFFFD"));
    QVERIFY(!fromQString(toQString("a\x85\x40")));
}

// Figures only: decoding a large file must stay far below a second per 100 MB.
void TestCp932::decodeSpeed() {
    // Unset, not a number, zero or negative all fall back to 8.
    const qsizetype megabytes = qEnvironmentVariableIntValue("TANGOMASU_CP932_BENCH_MB") > 0
                                    ? qEnvironmentVariableIntValue("TANGOMASU_CP932_BENCH_MB")
                                    : 8;
    const Bytes sample = "単語ﾋﾞﾝｺﾞ,word ～①ⅰ\r\n"_sj;
    Bytes input;
    input.reserve(std::size_t(megabytes) << 20);
    // Only whole samples are added, so no character is cut at the end, which would break the round
    // trip below. At 8 MB, 364722 samples of 23 bytes fill 8388606 of the 8388608 bytes.
    while (input.size() + sample.size() <= std::size_t(megabytes) << 20)
        input += sample;
    QElapsedTimer timer;
    timer.start();
    const std::u16string text = cp932::decode(input);
    const qint64 decodeNs = timer.nsecsElapsed();
    timer.restart();
    const auto back = cp932::encode(text);
    const qint64 encodeNs = timer.nsecsElapsed();
    QVERIFY(back);
    // A plain comparison, so that a mismatch does not try to print megabytes of text.
    QVERIFY(*back == input);
    qInfo("decode %lld MB: %.1f ms (%.0f MB/s); encode back: %.1f ms", qlonglong(megabytes),
          decodeNs / 1e6, megabytes / (decodeNs / 1e9), encodeNs / 1e6);
}

// Runs the tests without an application object, as nothing here needs an event loop or a display.
// The .moc include after it is needed because a Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestCp932)
#include "tst_cp932.moc"
