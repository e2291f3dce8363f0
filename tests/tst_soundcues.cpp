// The cue table, the play rule and the set-up of the five players, through a recording
// stand-in for the media player: every Open, Stop, Rewind and Play lands in one log.

#include "game/SoundCues.h"
#include "platform/Text.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Recorder {
    std::vector<std::string> log;           // "3 Stop", "1 Open <path>", ...
    std::map<std::string, Bytes> failFiles; // file name (no folder) -> reason thrown by Open
    bool noDevice = false;                  // every Open throws NoAudioDevice
    std::function<void()> beforeOpen;       // run by each Open before anything else
    int created = 0;

    SoundCues::PlayerFactory factory();
};

class RecordingPlayer : public CuePlayer {
public:
    RecordingPlayer(Recorder& recorder, int number) : recorder_(recorder), number_(number) {}

    void Open(const FilePath& fileName) override {
        if (recorder_.beforeOpen)
            recorder_.beforeOpen();
        note("Open " + fileName.Native().string());
        if (recorder_.noDevice)
            throw NoAudioDevice("no output here");
        const std::string base = fileName.FileName();
        if (auto failure = recorder_.failFiles.find(base); failure != recorder_.failFiles.end())
            throw PlatformError(failure->second);
    }
    void Stop() override { note("Stop"); }
    void Rewind() override { note("Rewind"); }
    void Play() override { note("Play"); }

private:
    void note(const std::string& what) {
        recorder_.log.push_back(std::to_string(number_) + " " + what);
    }
    Recorder& recorder_;
    int number_;
};

SoundCues::PlayerFactory Recorder::factory() {
    return [this] { return std::make_unique<RecordingPlayer>(*this, ++created); };
}

// The operations of the log that are not opens, space-separated, as "2S 3S 1R 1P".
QString Operations(const std::vector<std::string>& log) {
    QStringList ops;
    for (const std::string& entry : log) {
        const QString text = QString::fromStdString(entry);
        const QString number = text.section(' ', 0, 0);
        const QString op = text.section(' ', 1, 1);
        if (op != "Open")
            ops << number + op.left(1);
    }
    return ops.join(' ');
}

QByteArray Raw(const Bytes& bytes) {
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

Q_DECLARE_METATYPE(Cue)

class TestSoundCues : public QObject {
    Q_OBJECT

private:
    QString startDir_;

private slots:
    void init() { startDir_ = QDir::currentPath(); }
    void cleanup() { QDir::setCurrent(startDir_); }

    // Each event stops every other player in player order, then rewinds and plays its own.
    void playRule_data() {
        QTest::addColumn<Cue>("cue");
        QTest::addColumn<QString>("expected");
        QTest::newRow("correct answer") << Cue::Pinpon << "2S 3S 4S 5S 1R 1P";
        QTest::newRow("miss or repeat") << Cue::Boo << "1S 3S 4S 5S 2R 2P";
        QTest::newRow("bingo 4..10") << Cue::Bingo1 << "1S 2S 4S 5S 3R 3P";
        QTest::newRow("bingo 11..17") << Cue::Bingo2 << "1S 2S 3S 5S 4R 4P";
        QTest::newRow("bingo otherwise") << Cue::Bingo3 << "1S 2S 3S 4S 5R 5P";
    }
    void playRule() {
        QFETCH(Cue, cue);
        QFETCH(QString, expected);
        Recorder recorder;
        SoundCues cues(recorder.factory());
        QCOMPARE(Raw(cues.Prepare()), QByteArray());
        recorder.log.clear();

        cues.Play(cue);
        QCOMPARE(Operations(recorder.log), expected);

        // The same cue again is the same sequence: its rewind starts it over.
        recorder.log.clear();
        cues.Play(cue);
        QCOMPARE(Operations(recorder.log), expected);
    }

    // A correct answer that makes a bingo: the chime's rewind and play, then the tune's rule
    // stops the chime it just started.
    void chimeThenBingo() {
        Recorder recorder;
        SoundCues cues(recorder.factory());
        cues.Prepare();
        recorder.log.clear();
        cues.Play(Cue::Pinpon);
        cues.Play(SoundCues::BingoCue(4));
        QCOMPARE(Operations(recorder.log), QString("2S 3S 4S 5S 1R 1P 1S 2S 4S 5S 3R 3P"));
    }

    void bingoCue_data() {
        QTest::addColumn<unsigned>("attempts");
        QTest::addColumn<Cue>("cue");
        QTest::newRow("0") << 0u << Cue::Bingo3;
        QTest::newRow("3") << 3u << Cue::Bingo3;
        QTest::newRow("4") << 4u << Cue::Bingo1;
        QTest::newRow("7") << 7u << Cue::Bingo1;
        QTest::newRow("10") << 10u << Cue::Bingo1;
        QTest::newRow("11") << 11u << Cue::Bingo2;
        QTest::newRow("17") << 17u << Cue::Bingo2;
        QTest::newRow("18") << 18u << Cue::Bingo3;
        QTest::newRow("255") << 255u << Cue::Bingo3;
        // The count does not wrap at 256: 260 is a late bingo, not a fourth attempt.
        QTest::newRow("256") << 256u << Cue::Bingo3;
        QTest::newRow("260") << 260u << Cue::Bingo3;
        QTest::newRow("267") << 267u << Cue::Bingo3;
    }
    void bingoCue() {
        QFETCH(unsigned, attempts);
        QFETCH(Cue, cue);
        QCOMPARE(SoundCues::BingoCue(attempts), cue);
    }

    // The players open in order 1..5, each on the current directory, one added separator and
    // its file.
    void opensInOrderFromCurrentDirectory() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir::setCurrent(dir.path()));
        const Bytes here =
            QFile::encodeName(QDir::toNativeSeparators(QDir::currentPath())).toStdString();
        const char separator = QDir::separator().toLatin1();

        Recorder recorder;
        SoundCues cues(recorder.factory());
        QCOMPARE(Raw(cues.Prepare()), QByteArray());
        QCOMPARE(Raw(cues.SoundDir.Native().string()), Raw(here + separator));
        const std::vector<std::string> expected = {"1 Open " + here + separator + "pinpon.wav",
                                                   "2 Open " + here + separator + "boo.wav",
                                                   "3 Open " + here + separator + "bingo1.wav",
                                                   "4 Open " + here + separator + "bingo2.wav",
                                                   "5 Open " + here + separator + "bingo3.wav"};
        QCOMPARE(recorder.log, expected);

        // Later changes of the current directory (the file dialogs) leave the cues alone.
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
        QCOMPARE(Raw(cues.SoundDir.Native().string()), Raw(here + separator));
    }

    // A directory that already ends in a separator still gets one: the root gives two.
    void rootGetsASecondSeparator() {
#ifdef Q_OS_WIN
        const QString root = QDir::rootPath(); // "C:/"
        const QByteArray expected = QDir::toNativeSeparators(root).toLatin1() + "\\";
#else
        const QString root = "/";
        const QByteArray expected = "//";
#endif
        QVERIFY(QDir::setCurrent(root));
        Recorder recorder;
        SoundCues cues(recorder.factory());
        cues.Prepare();
        QCOMPARE(Raw(cues.SoundDir.Native().string()), expected);
        QCOMPARE(QByteArray::fromStdString(recorder.log.at(0)),
                 "1 Open " + expected + "pinpon.wav");
    }

    // Files that fail: one message lists each of them with the player's reason, in cue order;
    // their cues are silent, the others play by the rule without them.
    void failedFilesAreListedAndSilent_data() {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("sequences"); // per cue 1..5 after the set-up
        QTest::newRow("boo and bingo2")
            << QStringList{"boo.wav", "bingo2.wav"}
            << QStringList{"3S 5S 1R 1P", "1S 3S 5S", "1S 5S 3R 3P", "1S 3S 5S", "1S 3S 5R 5P"};
        QTest::newRow("only pinpon")
            << QStringList{"pinpon.wav"}
            << QStringList{"2S 3S 4S 5S", "3S 4S 5S 2R 2P", "2S 4S 5S 3R 3P", "2S 3S 5S 4R 4P",
                           "2S 3S 4S 5R 5P"};
        QTest::newRow("all five") << QStringList{"pinpon.wav", "boo.wav", "bingo1.wav",
                                                 "bingo2.wav", "bingo3.wav"}
                                  << QStringList{"", "", "", "", ""};
    }
    void failedFilesAreListedAndSilent() {
        QFETCH(QStringList, failing);
        QFETCH(QStringList, sequences);
        QTemporaryDir dir;
        QVERIFY(QDir::setCurrent(dir.path()));
        Recorder recorder;
        for (const QString& file : failing)
            recorder.failFiles[file.toStdString()] = "reason for " + file.toStdString();
        SoundCues cues(recorder.factory());
        const Bytes message = cues.Prepare();

        Bytes expected = "次の効果音のファイルを開けませんでした。その音は鳴りません。"_sj;
        for (const char* file : SoundCues::FileNames) {
            if (failing.contains(file))
                expected +=
                    "\n" + cues.SoundDir.DisplayText() + file + " (reason for " + file + ")";
        }
        QCOMPARE(Raw(message), Raw(expected));
        // Every player was tried, also after a failure.
        QCOMPARE(recorder.created, 5);

        for (int k = 1; k <= 5; ++k) {
            recorder.log.clear();
            cues.Play(Cue(k));
            QCOMPARE(Operations(recorder.log), sequences.at(k - 1));
            // A cue sounds exactly when its player opened.
            QCOMPARE(Operations(recorder.log).endsWith(QString("%1R %1P").arg(k)),
                     !failing.contains(SoundCues::FileNames[k - 1]));
        }
    }

    // The set-up on a worker thread: the same opens in the same order, off the calling thread,
    // the same message, the end announced from the worker; a play asked for while the players
    // are still opening waits for them, so no step of the rule is lost or comes first.
    void setUpOnWorkerThread() {
        QTemporaryDir dir;
        QVERIFY(QDir::setCurrent(dir.path()));
        Recorder recorder;
        recorder.failFiles["bingo1.wav"] = "reason";
        std::promise<void> release; // the opens wait for it
        const std::shared_future<void> released = release.get_future().share();
        std::thread::id openedOn;
        recorder.beforeOpen = [&] {
            openedOn = std::this_thread::get_id();
            released.wait();
        };
        std::atomic<int> doneCalls = 0;
        std::thread::id doneOn;
        SoundCues cues(recorder.factory());
        cues.StartPreparing([&] {
            doneOn = std::this_thread::get_id();
            ++doneCalls;
        });
        // The directory is taken at once: a change now does not move the sounds.
        const Bytes soundDir = cues.SoundDir.Native().string();
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
        std::thread opener([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            release.set_value();
        });
        cues.Play(Cue::Boo);
        opener.join();

        QCOMPARE(doneCalls.load(), 1);
        QVERIFY(openedOn != std::this_thread::get_id());
        QCOMPARE(doneOn, openedOn);
        QCOMPARE(Raw(cues.SoundDir.Native().string()), Raw(soundDir));
        QCOMPARE(recorder.log.size(), std::size_t(5 + 5));
        for (std::size_t k = 0; k < 5; ++k)
            QCOMPARE(QByteArray::fromStdString(recorder.log[k]),
                     QByteArray::fromStdString(std::to_string(k + 1) + " Open " + soundDir +
                                               SoundCues::FileNames[k]));
        QCOMPARE(Operations(recorder.log), QString("1S 4S 5S 2R 2P"));
        QCOMPARE(Raw(cues.FinishPreparing()),
                 Raw("次の効果音のファイルを開けませんでした。その音は鳴りません。"_sj + "\n" +
                     cues.SoundDir.DisplayText() + "bingo1.wav (reason)"));
    }

    // No output device: one message that says so, with the device's detail, and no cue
    // sounds; the other files are not tried, they would fail the same way.
    void noDeviceSilencesAll() {
        Recorder recorder;
        recorder.noDevice = true;
        SoundCues cues(recorder.factory());
        const Bytes message = cues.Prepare();
        QCOMPARE(Raw(message), Raw("音声の出力装置を開けませんでした。効果音は鳴りません。"_sj +
                                   "\n(no output here)"));
        QCOMPARE(recorder.created, 1);
        recorder.log.clear();
        for (int k = 1; k <= 5; ++k)
            cues.Play(Cue(k));
        QCOMPARE(Operations(recorder.log), QString());
        // The box adds no full stop after the closing parenthesis.
        QCOMPARE(Raw(WithFullStop(message)), Raw(message));
    }

#ifndef Q_OS_WIN
    // The sounds are opened by the directory's own bytes; the box shows the name in CP932.
    void nonAsciiDirectory() {
        QTemporaryDir parent;
        const QString name = parent.path() + QString::fromUtf8("/効果音テスト");
        QVERIFY(QDir().mkdir(name));
        QVERIFY(QDir::setCurrent(name));
        const Bytes native = QFile::encodeName(QDir::currentPath()).toStdString();

        Recorder recorder;
        recorder.failFiles["boo.wav"] = "gone";
        SoundCues cues(recorder.factory());
        const Bytes message = cues.Prepare();
        QCOMPARE(Raw(cues.SoundDir.Native().string()), Raw(native + "/"));
        QCOMPARE(QByteArray::fromStdString(recorder.log.at(1)),
                 "2 Open " + Raw(native) + "/boo.wav");
        const Bytes shown =
            QFile::encodeName(parent.path()).toStdString() + "/効果音テスト/boo.wav (gone)"_sj;
        QVERIFY2(message.ends_with("\n" + shown), message.c_str());
    }
#endif
};

QTEST_APPLESS_MAIN(TestSoundCues)
#include "tst_soundcues.moc"
