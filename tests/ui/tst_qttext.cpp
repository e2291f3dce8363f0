// SPDX-License-Identifier: GPL-3.0-or-later
// The one crossing between the program's bytes and Qt's QString: exactly the codec in both
// directions, and a dialog's path turned into the system's own path and back.

#include "core/text/Cp932.h"
#include "ui/QtText.h"
#include "core/text/Text.h"
#include "tests/support/Cp932Cases.h"

#include <QDir>
#include <QtTest>

namespace {
QByteArray bytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}
QString utf16(std::u16string_view s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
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

// Every row of the codec's own table goes through the crossing.
void TestQtText::toQStringIsTheCodecsDecoding_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");
    for (const cp932cases::Decoding& c : cp932cases::kDecodings)
        QTest::newRow(c.name) << bytes(std::string(c.bytes)) << utf16(c.text);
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
    for (const cp932cases::Encoding& c : cp932cases::kEncodings)
        QTest::newRow(c.name) << utf16(c.text) << c.encodable << bytes(std::string(c.bytes));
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
