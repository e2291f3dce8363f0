#pragma once
// What the tests of the program's bytes share: readable failure messages for byte strings and
// word grids, a grid whose every cell differs, files written and read byte for byte, and a
// write that fails the way a full disk does.

#include "data/WordList.h"
#include "platform/Text.h"
#include "tests/GridFixtures.h"

#include <QByteArray>
#include <QFile>
#include <QMetaType>
#include <QTest>
#include <string>

Q_DECLARE_METATYPE(Bytes)
Q_DECLARE_METATYPE(WordGrid)

// Printable ASCII as it is, every other byte in hex, in quotes.
inline QByteArray ShownBytes(const Bytes& bytes) {
    QByteArray shown = "\"";
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F)
            shown += c;
        else
            shown += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
    }
    return shown + "\"";
}

namespace QTest {
template <> inline char* toString(const Bytes& bytes) {
    return qstrdup(ShownBytes(bytes) + " (" + QByteArray::number(qsizetype(bytes.size())) +
                   " bytes)");
}
// The rows that hold anything, as row:word/hint.
template <> inline char* toString(const WordGrid& grid) {
    QByteArray shown;
    for (int row = 1; row <= WordRows; ++row) {
        if (!grid.Words[row].empty() || !grid.Hints[row].empty())
            shown += QByteArray::number(row) + ':' + ShownBytes(grid.Words[row]) + '/' +
                     ShownBytes(grid.Hints[row]) + ' ';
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
