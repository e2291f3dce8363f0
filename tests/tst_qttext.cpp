// The one crossing between the program's bytes and Qt's QString: exactly the codec in both
// directions, and a dialog's path turned into the system's own path and back.

#include "platform/Cp932.h"
#include "platform/QtText.h"
#include "platform/Text.h"

#include <QDir>
#include <QtTest>

namespace {
QByteArray bytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}
} // namespace

class TestQtText : public QObject {
    Q_OBJECT

private slots:
    void toQStringIsTheCodecsDecoding_data();
    void toQStringIsTheCodecsDecoding();
    void fromQStringIsTheCodecsEncoding_data();
    void fromQStringIsTheCodecsEncoding();
    void qtText();
    void dialogPaths_data();
    void dialogPaths();
};

void TestQtText::toQStringIsTheCodecsDecoding_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ascii, backslash and tilde")
        << QByteArray("C:\\a~b") << QStringLiteral("C:\\a~b");
    QTest::newRow("hiragana and kanji") << QByteArray("\x8E\x63\x94\x4F\x82\xC5\x82\xB5\x82\xBD")
                                        << QString::fromUtf16(u"残念でした");
    QTest::newRow("trail byte 0x5C")
        << QByteArray("\x83\x5C\x95\x5C") << QString::fromUtf16(u"ソ表");
    QTest::newRow("wave dash") << QByteArray("\x81\x60") << QString::fromUtf16(u"\uFF5E");
    QTest::newRow("0x80 and 0xA0") << QByteArray("\x80\xA0") << QString::fromUtf16(u"\u0080\uF8F0");
    QTest::newRow("unassigned pair")
        << QByteArray("\x85\x40z") << QString::fromUtf16(u"\uFFFD\uFFFDz");
    QTest::newRow("lead byte at the end") << QByteArray("A\x82") << QString::fromUtf16(u"A\uFFFD");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestQtText::toQStringIsTheCodecsDecoding() {
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    const std::string in(input.constData(), std::size_t(input.size()));
    QCOMPARE(toQString(in), expected);
    QCOMPARE(toQString(in), QString::fromStdU16String(cp932::decode(in)));
}

void TestQtText::fromQStringIsTheCodecsEncoding_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("encodable");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("half-width katakana")
        << QString::fromUtf16(u"ｷｬﾝｾﾙ") << true << QByteArray("\xB7\xAC\xDD\xBE\xD9");
    QTest::newRow("NEC row 13 before IBM")
        << QString::fromUtf16(u"Ⅰ") << true << QByteArray("\x87\x54");
    QTest::newRow("IBM before NEC-selected")
        << QString::fromUtf16(u"ⅰ") << true << QByteArray("\xFA\x40");
    QTest::newRow("full-width tilde")
        << QString::fromUtf16(u"\uFF5E") << true << QByteArray("\x81\x60");
    QTest::newRow("wave dash has no code")
        << QString::fromUtf16(u"\u301C") << false << QByteArray();
    QTest::newRow("emoji") << QString::fromUtf16(u"\U0001F600") << false << QByteArray();
    QTest::newRow("unpaired high surrogate")
        << (QStringLiteral("a") + QChar(0xD83D)) << false << QByteArray();
    QTest::newRow("empty") << QString() << true << QByteArray();
}

void TestQtText::fromQStringIsTheCodecsEncoding() {
    QFETCH(QString, input);
    QFETCH(bool, encodable);
    QFETCH(QByteArray, expected);
    const std::optional<Bytes> encoded = fromQString(input);
    QCOMPARE(encoded.has_value(), encodable);
    if (encoded)
        QCOMPARE(bytes(*encoded).toHex(' '), expected.toHex(' '));
    QVERIFY(encoded == cp932::encode(input.toStdU16String()));
}

// The widget edge: decodable bytes come back unchanged through a QString; bytes that do not
// decode show marks, which have no code, so such text can never be written back by mistake.
void TestQtText::qtText() {
    const Bytes original = "ソ表～①ⅰ\\~ｷｬﾝｾﾙ"_sj + "\x80\xA0\xF0\x40";
    QCOMPARE(toQString(original).size(), 15);
    const auto back = fromQString(toQString(original));
    QVERIFY(back);
    QCOMPARE(bytes(*back).toHex(' '), bytes(original).toHex(' '));
    QCOMPARE(toQString("a\x85\x40"), QString::fromUtf16(u"a\uFFFD\uFFFD"));
    QVERIFY(!fromQString(toQString("a\x85\x40")));
}

// A dialog's path keeps every character on its way to the system's own path: the bare name
// shows "?" only for what CP932 cannot spell, and the path comes back as it was.
void TestQtText::dialogPaths_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("fileName");
    QTest::newRow("plain") << QStringLiteral("/tmp/lists/lesson.tmd") << QByteArray("lesson.tmd");
    QTest::newRow("Japanese") << QString::fromUtf8("/tmp/どうぶつ/どうぶつ.tmd")
                              << bytes("どうぶつ.tmd"_sj);
    QTest::newRow("outside CP932") << QString::fromUtf8("/tmp/é😀/ü.tmd") << QByteArray("?.tmd");
}

void TestQtText::dialogPaths() {
    QFETCH(QString, path);
    QFETCH(QByteArray, fileName);
    const FilePath native = FilePathFromQString(path);
    QCOMPARE(bytes(native.FileName()), fileName);
    QCOMPARE(QStringFromFilePath(native), path);
#ifndef _WIN32
    QCOMPARE(QByteArray::fromStdString(native.Native().native()), path.toUtf8());
#endif
}

QTEST_APPLESS_MAIN(TestQtText)
#include "tst_qttext.moc"
