// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Qt tests' side of the byte fixtures (GridFixtures.h holds the plain C++ side, which the
// core's tests share): bytes as QByteArray and as a widget's text and back, readable QCOMPARE
// failures for byte strings and word grids, and files written and read byte for byte.

#include "core/text/Text.h"
#include "core/words/WordList.h"
#include "tests/support/GridFixtures.h"
#include "ui/QtText.h"

#include <QByteArray>
#include <QFile>
#include <QMetaType>
#include <QTest>
#include <cstring>
#include <string>

Q_DECLARE_METATYPE(Bytes)
Q_DECLARE_METATYPE(WordGrid)

// The bytes as a QByteArray, which QCOMPARE shows byte for byte, and back.
inline QByteArray Raw(const Bytes& bytes) {
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}
inline Bytes FromRaw(const QByteArray& raw) {
    return Bytes(raw.constData(), std::size_t(raw.size()));
}

// CP932 bytes as a widget shows them, and a widget's text as bytes (it must be encodable).
inline QString Q(const Bytes& bytes) {
    return toQString(bytes);
}
inline Bytes B(const QString& text) {
    return fromQString(text).value();
}
// Text written in the test's UTF-8 source as a widget shows the program's bytes of it.
inline QString Sj(const char* utf8) {
    return toQString(operator""_sj(utf8, std::strlen(utf8)));
}

namespace QTest {
template <> inline char* toString(const Bytes& bytes) {
    return qstrdup(QByteArray::fromStdString(ShownBytes(bytes)) + " (" +
                   QByteArray::number(qsizetype(bytes.size())) + " bytes)");
}
// The rows that hold anything, as row:word/hint.
template <> inline char* toString(const WordGrid& grid) {
    QByteArray shown;
    for (int row = 1; row <= kWordRows; ++row) {
        if (!grid.Words[row].empty() || !grid.Hints[row].empty())
            shown += QByteArray::number(row) + ':' +
                     QByteArray::fromStdString(ShownBytes(grid.Words[row])) + '/' +
                     QByteArray::fromStdString(ShownBytes(grid.Hints[row])) + ' ';
    }
    return qstrdup(shown.isEmpty() ? QByteArray("<empty>") : shown);
}
} // namespace QTest

inline void WriteRaw(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QByteArray ReadRaw(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot open>";
    return file.readAll();
}
