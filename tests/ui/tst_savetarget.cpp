// SPDX-License-Identifier: GPL-3.0-or-later
// What a save does to the file it saves over: only plain files are saved into (a device or a
// named pipe is refused before anything is made), a name of any length the system allows is
// saved over, and the file stays the same file: its other names, its owner and its permission
// bits, in a folder the user cannot write to as well. A failed save leaves the old contents
// whole, and says where when they are not back in the file.
//
// Some cases need another user: run as root, they save as "nobody" in a child process; as
// another user they run as that user where they can and are skipped where they need root.

#include "core/files/AtomicFile.h"
#include "core/files/PlatformError.h"
#include "core/words/DataFiles.h"
#include "tests/support/ByteFixtures.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/GridFixtures.h"
#include "tests/support/Unprivileged.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const Bytes kAccessDenied = "ﾌｧｲﾙへのｱｸｾｽが拒否されました"_sj;

struct stat StatOf(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        info.st_mode = 0;
    return info;
}

// The names in `folder`, sorted.
QStringList NamesIn(const fs::path& folder) {
    QStringList names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names << QString::fromStdString(entry.path().filename().string());
    names.sort();
    return names;
}

// The bytes a save of `grid` writes.
std::string SavedBytes(const WordGrid& grid) {
    std::string bytes;
    for (const auto* column : {&grid.Words, &grid.Hints})
        for (const Bytes& line : *column)
            bytes += line + "\r\n";
    return bytes;
}

} // namespace

class TestSaveTarget : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusesWhatIsNotAPlainFile_data();
    void refusesWhatIsNotAPlainFile();
    void longNamesAreSavedOver_data();
    void longNamesAreSavedOver();
    void hardLinksStayOneFile();
    void permissionBitsKept_data();
    void permissionBitsKept();
    void readOnlyFileOfTheUserRefused();
    void ownerKept();
    void folderWithoutWriteAccess();
    void failedInPlaceSavePutsOldContentsBack();
    void failedRestoreKeepsTheCopyAndSaysWhere();

private:
    fs::path Folder() const { return fs::path(dir_->path().toStdString()); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestSaveTarget::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Another user must be able to reach the folders made inside.
    fs::permissions(Folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
}

void TestSaveTarget::cleanup() {
    atomicfile_testing::FailWritesWith(0);
    atomicfile_testing::FailRestoresWith(0);
    // Folders made read-only by a test are removed all the same.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Folder()))
        if (entry.is_directory())
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    dir_.reset();
}

void TestSaveTarget::refusesWhatIsNotAPlainFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a named pipe") << "fifo";
    QTest::newRow("a link to a named pipe") << "link-to-fifo";
    QTest::newRow("a character device") << "device";
    QTest::newRow("a socket") << "socket";
}

void TestSaveTarget::refusesWhatIsNotAPlainFile() {
    QFETCH(QString, kind);
    const fs::path node = Folder() / "node.tmd";
    fs::path target = node;
    int socketFd = -1;
    auto closeSocket = qScopeGuard([&] {
        if (socketFd >= 0)
            ::close(socketFd);
    });
    if (kind == "fifo" || kind == "link-to-fifo") {
        QCOMPARE(::mkfifo(node.c_str(), 0644), 0);
        if (kind == "link-to-fifo") {
            target = Folder() / "link.tmd";
            fs::create_symlink(node.filename(), target);
        }
    } else if (kind == "device") {
        // A device of the test's own, the same as /dev/null: never a system device, which a
        // faulty save would replace.
        if (!IsRoot())
            QSKIP("making a device node needs root");
        struct stat null = StatOf("/dev/null");
        QVERIFY(S_ISCHR(null.st_mode));
        if (::mknod(node.c_str(), S_IFCHR | 0666, null.st_rdev) != 0)
            QSKIP("this file system takes no device nodes");
    } else {
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(socketFd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = node.string();
        if (name.size() >= sizeof address.sun_path)
            QSKIP("the test folder's path is too long for a socket");
        std::copy(name.begin(), name.end(), address.sun_path);
        QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    const struct stat before = StatOf(node);
    const QStringList namesBefore = NamesIn(Folder());

    QCOMPARE(RaisedMessage([&] { WriteDataFile(FilePath(target), NumberedGrid("new")); }),
             kAccessDenied);

    const struct stat after = StatOf(node);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_rdev, before.st_rdev);
    QCOMPARE(NamesIn(Folder()), namesBefore); // no temporary file left, nothing renamed
}

void TestSaveTarget::longNamesAreSavedOver_data() {
    QTest::addColumn<QString>("name");
    for (const int length : {248, 249, 250, 254, 255}) {
        const QString name = QString(length - 4, u'n') + QStringLiteral(".tmd");
        QTest::addRow("%d bytes", length) << name;
    }
    // 85 characters of three bytes each in the file system's UTF-8.
    QTest::newRow("255 bytes of kanji") << QString(85, QChar(0x8A9E));
}

void TestSaveTarget::longNamesAreSavedOver() {
    QFETCH(QString, name);
    const fs::path path = Folder() / name.toStdString();
    QVERIFY(WriteRawFile(FilePath(path), SavedBytes(NumberedGrid("old"))));
    const WordGrid grid = NumberedGrid("new");
    QCOMPARE(RaisedMessage([&] { WriteDataFile(FilePath(path), grid); }), "<nothing raised>");
    QCOMPARE(ReadDataFile(FilePath(path)), grid);
    QCOMPARE(NamesIn(Folder()), QStringList{name});
}

void TestSaveTarget::hardLinksStayOneFile() {
    const fs::path first = Folder() / "list.tmd";
    const fs::path second = Folder() / "other name.tmd";
    QVERIFY(WriteRawFile(FilePath(first), SavedBytes(NumberedGrid("old"))));
    fs::create_hard_link(first, second);
    const ino_t inode = StatOf(first).st_ino;

    const WordGrid grid = NumberedGrid("new");
    WriteDataFile(FilePath(first), grid);

    QCOMPARE(StatOf(first).st_ino, inode);
    QCOMPARE(StatOf(second).st_ino, inode);
    QCOMPARE(StatOf(first).st_nlink, nlink_t{2});
    QCOMPARE(ReadRaw(FilePath(second)), SavedBytes(grid));
    QCOMPARE(NamesIn(Folder()), (QStringList{"list.tmd", "other name.tmd"})); // no copy left

    // Shorter contents than before leave nothing of the old ones behind.
    WordGrid shorter;
    shorter.Words[1] = "one";
    WriteDataFile(FilePath(second), shorter);
    QCOMPARE(ReadRaw(FilePath(first)), SavedBytes(shorter));
}

void TestSaveTarget::permissionBitsKept_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("linked");
    for (const int mode : {0444, 0640, 0604, 0755, 0600}) {
        QTest::addRow("%o, replaced", mode) << mode << false;
        QTest::addRow("%o, written in place", mode) << mode << true;
    }
}

void TestSaveTarget::permissionBitsKept() {
    QFETCH(int, mode);
    QFETCH(bool, linked);
    const bool writable = (mode & 0200) != 0;
    if (!writable && !IsRoot())
        QSKIP("only root saves over a file without write permission");
    const fs::path path = Folder() / "list.tmd";
    QVERIFY(WriteRawFile(FilePath(path), SavedBytes(NumberedGrid("old"))));
    if (linked)
        fs::create_hard_link(path, Folder() / "link.tmd");
    QCOMPARE(::chmod(path.c_str(), static_cast<mode_t>(mode)), 0);

    const WordGrid grid = NumberedGrid("new");
    WriteDataFile(FilePath(path), grid);
    QCOMPARE(ReadDataFile(FilePath(path)), grid);
    QCOMPARE(static_cast<int>(StatOf(path).st_mode & 07777), mode);
}

void TestSaveTarget::readOnlyFileOfTheUserRefused() {
    // As the system refuses to open a read-only file for writing, the save refuses it too,
    // rather than replacing it with a writable one.
    const fs::path path = Folder() / "read-only.tmd";
    const std::string old = SavedBytes(NumberedGrid("old"));
    QVERIFY(WriteRawFile(FilePath(path), old));
    QCOMPARE(::chmod(path.c_str(), 0444), 0);
    QCOMPARE(::chown(path.c_str(), IsRoot() ? kNobodyUser : ::geteuid(),
                     IsRoot() ? kNobodyGroup : ::getegid()),
             0);
    const int result = RunUnprivileged([&] {
        const Bytes message =
            RaisedMessage([&] { WriteDataFile(FilePath(path), NumberedGrid("new")); });
        return message == kAccessDenied ? 0 : 2;
    });
    QCOMPARE(result, 0);
    QCOMPARE(ReadRaw(FilePath(path)), old);
    QCOMPARE(NamesIn(Folder()), QStringList{"read-only.tmd"});
}

void TestSaveTarget::ownerKept() {
    if (!IsRoot())
        QSKIP("a file of another owner that this user may write needs root to make");
    const fs::path path = Folder() / "theirs.tmd";
    QVERIFY(WriteRawFile(FilePath(path), SavedBytes(NumberedGrid("old"))));
    QCOMPARE(::chown(path.c_str(), kNobodyUser, kNobodyGroup), 0);
    QCOMPARE(::chmod(path.c_str(), 0664), 0);
    const ino_t inode = StatOf(path).st_ino;

    const WordGrid grid = NumberedGrid("new");
    WriteDataFile(FilePath(path), grid);

    const struct stat after = StatOf(path);
    QCOMPARE(after.st_uid, kNobodyUser);
    QCOMPARE(after.st_gid, kNobodyGroup);
    QCOMPARE(after.st_ino, inode);
    QCOMPARE(static_cast<int>(after.st_mode & 07777), 0664);
    QCOMPARE(ReadDataFile(FilePath(path)), grid);
    QCOMPARE(NamesIn(Folder()), QStringList{"theirs.tmd"});
}

void TestSaveTarget::folderWithoutWriteAccess() {
    // The user's own writable file in a folder where they cannot make files: saved in place,
    // with the copy of the old contents in the temporary folder, removed afterwards.
    const fs::path folder = Folder() / "shared";
    const fs::path scratch = Folder() / "scratch";
    fs::create_directory(folder);
    fs::create_directory(scratch);
    const fs::path path = folder / "list.tmd";
    QVERIFY(WriteRawFile(FilePath(path), SavedBytes(NumberedGrid("old"))));
    QCOMPARE(::chmod(path.c_str(), 0644), 0);
    if (IsRoot()) {
        QCOMPARE(::chown(path.c_str(), kNobodyUser, kNobodyGroup), 0);
        QCOMPARE(::chown(scratch.c_str(), kNobodyUser, kNobodyGroup), 0);
    } else {
        QCOMPARE(::chmod(folder.c_str(), 0555), 0);
    }
    const ino_t inode = StatOf(path).st_ino;

    const WordGrid grid = NumberedGrid("new");
    const int result = RunUnprivileged([&] {
        ::setenv("TMPDIR", scratch.c_str(), 1);
        return RaisedMessage([&] { WriteDataFile(FilePath(path), grid); }) == "<nothing raised>"
                   ? 0
                   : 2;
    });
    QCOMPARE(result, 0);
    QCOMPARE(ReadDataFile(FilePath(path)), grid);
    QCOMPARE(StatOf(path).st_ino, inode);
    QCOMPARE(static_cast<int>(StatOf(path).st_mode & 07777), 0644);
    QCOMPARE(NamesIn(folder), QStringList{"list.tmd"});
    QCOMPARE(NamesIn(scratch), QStringList{}); // the copy is gone once the save is done
}

void TestSaveTarget::failedInPlaceSavePutsOldContentsBack() {
    const fs::path path = Folder() / "list.tmd";
    const std::string old = SavedBytes(NumberedGrid("old"));
    QVERIFY(WriteRawFile(FilePath(path), old));
    fs::create_hard_link(path, Folder() / "link.tmd");
    // A full disk after part of the new contents is in the file.
    atomicfile_testing::FailWritesWith(ENOSPC, 100);
    QCOMPARE(RaisedMessage([&] { WriteDataFile(FilePath(path), NumberedGrid("new")); }),
             "I/O ｴﾗｰ (112)"_sj);
    QCOMPARE(ReadRaw(FilePath(path)), old);
    QCOMPARE(NamesIn(Folder()), (QStringList{"link.tmd", "list.tmd"}));
}

void TestSaveTarget::failedRestoreKeepsTheCopyAndSaysWhere() {
    const fs::path path = Folder() / "list.tmd";
    const std::string old = SavedBytes(NumberedGrid("old"));
    QVERIFY(WriteRawFile(FilePath(path), old));
    fs::create_hard_link(path, Folder() / "link.tmd");
    atomicfile_testing::FailWritesWith(ENOSPC, 100);
    atomicfile_testing::FailRestoresWith(EIO);
    const Bytes message =
        RaisedMessage([&] { WriteDataFile(FilePath(path), NumberedGrid("new")); });
    const Bytes start = "I/O ｴﾗｰ (112). 元のﾌｧｲﾙの内容は "_sj;
    const Bytes end = " に残してあります"_sj;
    QVERIFY2(message.starts_with(start) && message.ends_with(end), message.c_str());
    const fs::path kept = message.substr(start.size(), message.size() - start.size() - end.size());
    QCOMPARE(kept.parent_path(), Folder());
    QCOMPARE(ReadRaw(FilePath(kept)), old);
    QCOMPARE(NamesIn(Folder()).size(), 3);
}

QTEST_GUILESS_MAIN(TestSaveTarget)
#include "tst_savetarget.moc"
