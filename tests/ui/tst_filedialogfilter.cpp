// SPDX-License-Identifier: GPL-3.0-or-later
// The data files' filter texts and how the file dialogs read them into their entries.

#include "core/words/DataFiles.h"
#include "ui/files/FileDialogFilter.h"

#include "tests/support/ByteFixtures.h"

#include <QtTest>

class TestFileDialogFilter : public QObject {
    Q_OBJECT

private slots:
    void fileDialogFilters();
};

void TestFileDialogFilter::fileDialogFilters() {
    // The filter texts are CP932 bytes: "すべての" double-byte, "ﾌｧｲﾙ" half-width.
    QCOMPARE(Raw(DataFileFilter()),
             QByteArray("TangomasuData(*.tmd) |*.tmd|\x82\xB7\x82\xD7\x82\xC4\x82\xCC"
                        "\xCC\xA7\xB2\xD9(*.*)|*.*|"));
    QCOMPARE(Raw(Ver2FileFilter()),
             QByteArray("Tangomasu2Data(*.tmw) |*.tmw|\x82\xB7\x82\xD7\x82\xC4\x82\xCC"
                        "\xCC\xA7\xB2\xD9(*.*)|*.*|"));

    const auto entries = FileDialogFilterEntries(DataFileFilter());
    QCOMPARE(entries.size(), std::size_t{2});
    QCOMPARE(entries[0].Description, QString("TangomasuData(*.tmd) "));
    QCOMPARE(entries[0].Patterns, QStringList{"*.tmd"});
    QCOMPARE(entries[1].Description, QString::fromUtf8("すべてのﾌｧｲﾙ(*.*)"));
    QCOMPARE(entries[1].Patterns, QStringList{"*"});
    QStringList nameFilters;
    for (const FileDialogFilterEntry& entry : FileDialogFilterEntries(Ver2FileFilter()))
        nameFilters << entry.NameFilter;
    QCOMPARE(nameFilters, (QStringList{"Tangomasu2Data(*.tmw)  (*.tmw)",
                                       QString::fromUtf8("すべてのﾌｧｲﾙ(*.*) (*)")}));

    // Several patterns, and a '|' that is the second byte of a double-byte character ("ポ" is
    // 0x83 0x7C), which does not split the entry.
    const Bytes mixed = "ポ一覧|*.txt;*.csv|"_sj;
    const auto parsed = FileDialogFilterEntries(mixed);
    QCOMPARE(parsed.size(), std::size_t{1});
    QCOMPARE(parsed[0].Description, QString::fromUtf8("ポ一覧"));
    QCOMPARE(parsed[0].Patterns, (QStringList{"*.txt", "*.csv"}));
    QCOMPARE(parsed[0].NameFilter, QString::fromUtf8("ポ一覧 (*.txt *.csv)"));
}

QTEST_GUILESS_MAIN(TestFileDialogFilter)
#include "tst_filedialogfilter.moc"
