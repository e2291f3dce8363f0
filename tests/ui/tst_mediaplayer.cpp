// SPDX-License-Identifier: GPL-3.0-or-later
// The five real cue files through the real OpenAL Soft mixer, rendered in-process by its
// loopback device (no sound server, the same samples on every run), and the player's own
// failures. What comes out is compared with what the file holds.

#include "core/game/SoundCues.h"
#include "ui/sound/MediaPlayer.h"
#include "ui/QtText.h"
#include "core/text/Text.h"
#include "tests/support/ByteFixtures.h"
#include "tests/support/RecordingAnalysis.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <sndfile.h>
#include <vector>

namespace {

constexpr int Rate = 44100;
constexpr double SilenceLevel = 1.5 / 32768; // above this a 16-bit sample is not zero
constexpr double Exact = 1e-8;               // residual energy of float rounding alone
#ifdef _WIN32
// The OpenAL Soft of the Windows build (1.24) ends a voice it stops with a fade of under 64
// samples (1.5 ms) against a click, mixed over the start of the next cue; 1.19 cuts at once.
constexpr long StopFade = 64;
#else
constexpr long StopFade = 0;
#endif

QString SoundsFolder() {
    return QStringLiteral(TANGOMASU_SOURCE_DIR "/app/sounds");
}

std::vector<float> ReadMono(const QString& path) {
    std::vector<float> samples = recording::ReadMono<float>(QFile::encodeName(path).toStdString());
    if (samples.empty())
        qFatal("cannot read %s", qPrintable(path));
    return samples;
}

// One channel of an interleaved stereo rendering.
std::vector<float> Channel(const std::vector<float>& stereo, int channel) {
    std::vector<float> out(stereo.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = stereo[2 * i + std::size_t(channel)];
    return out;
}

using recording::Span;

Span Sounding(const std::vector<float>& x, double level, std::size_t from = 0) {
    return recording::SoundingAbove(x, level, from);
}

struct Fit {
    double gain = 0;        // least-squares scale of the reference in the output
    double correlation = 0; // 1 when the output is the reference scaled
    double residual = 0;    // energy not explained by the scaled reference, relative
};

// Compares out[offset .. offset+n) with ref[0 .. n).
Fit Compare(const std::vector<float>& out, std::size_t offset, const std::vector<float>& ref) {
    double xy = 0, xx = 0, yy = 0;
    for (std::size_t i = 0; i < ref.size(); ++i) {
        const double y = offset + i < out.size() ? out[offset + i] : 0.0;
        xy += ref[i] * y;
        xx += double(ref[i]) * ref[i];
        yy += y * y;
    }
    Fit fit;
    fit.gain = xy / xx;
    fit.correlation = xy / std::sqrt(xx * yy);
    fit.residual = (yy - 2 * fit.gain * xy + fit.gain * fit.gain * xx) / (fit.gain * fit.gain * xx);
    return fit;
}

std::vector<float> Render(double seconds) {
    return TMediaPlayer::RenderLoopback(int(std::lround(seconds * Rate)));
}

// Writes a 16-bit WAV of `channels` channels from interleaved samples.
void WriteWav(const QString& path, int channels, const std::vector<short>& samples) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = Rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    QVERIFY(file);
    sf_write_short(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
}

} // namespace

Q_DECLARE_METATYPE(Cue)

class TestMediaPlayer : public QObject {
    Q_OBJECT

    SoundCues cues{[] { return std::make_unique<TMediaPlayer>(); }};
    std::vector<float> reference[6]; // by cue number
    QString startDir;

    // Lets whatever still sounds run out, so each case starts from silence.
    void drain() {
        for (int i = 0; i < 10; ++i) {
            if (Sounding(Channel(Render(0.5), 0), 1e-6).Length() == 0)
                return;
        }
        QFAIL("the output never fell silent");
    }

private slots:
    void initTestCase() {
        TMediaPlayer::UseLoopbackDevice(Rate);
        startDir = QDir::currentPath();
        // The cues are looked up in the current directory, as when the game starts there.
        QVERIFY(QDir::setCurrent(SoundsFolder()));
        QCOMPARE(Raw(cues.Prepare()), QByteArray());
        QVERIFY(QDir::setCurrent(startDir));
        for (int k = 1; k <= 5; ++k) {
            reference[k] = ReadMono(SoundsFolder() + "/" + SoundCues::FileNames[k - 1]);
            QVERIFY(reference[k].size() > std::size_t(Rate / 4));
        }
    }
    void init() { drain(); }

    // Each cue comes out from its first sample to its last, as the file has it, once, and
    // then the output is silent.
    void cueComesOutWhole_data() {
        QTest::addColumn<Cue>("cue");
        QTest::newRow("pinpon") << Cue::Pinpon;
        QTest::newRow("boo") << Cue::Boo;
        QTest::newRow("bingo1") << Cue::Bingo1;
        QTest::newRow("bingo2") << Cue::Bingo2;
        QTest::newRow("bingo3") << Cue::Bingo3;
    }
    void cueComesOutWhole() {
        QFETCH(Cue, cue);
        const std::vector<float>& ref = reference[int(cue)];
        cues.Play(cue);
        const std::vector<float> out = Render(double(ref.size()) / Rate + 0.5);
        const std::vector<float> left = Channel(out, 0), right = Channel(out, 1);

        // Both sides are the file's samples at the file's own level, from the first mixed
        // sample on: nothing added, nothing lost, no delay.
        for (const std::vector<float>* side : {&left, &right}) {
            const Fit fit = Compare(*side, 0, ref);
            QVERIFY2(std::fabs(fit.gain - 1.0) < 1e-4 && fit.residual < Exact,
                     qPrintable(QString("gain %1, residual %2").arg(fit.gain).arg(fit.residual)));
        }
        // The sounding part is the file's, to the sample.
        const Span file = Sounding(ref, SilenceLevel), heard = Sounding(left, SilenceLevel);
        QVERIFY2(heard.first == file.first && heard.last == file.last,
                 qPrintable(QString("file %1..%2, heard %3..%4")
                                .arg(file.first)
                                .arg(file.last)
                                .arg(heard.first)
                                .arg(heard.last)));
        // Nothing after the end of the file.
        QCOMPARE(Sounding(left, 1e-6, ref.size() + 64).Length(), 0L);
    }

    // A second cue, after a while or at once, silences the first and starts from its own
    // beginning; the same cue again starts over.
    void nextCueCutsOffTheLast_data() {
        QTest::addColumn<Cue>("first");
        QTest::addColumn<double>("after");
        QTest::addColumn<Cue>("second");
        QTest::newRow("fanfare cut by buzzer") << Cue::Bingo1 << 0.5 << Cue::Boo;
        QTest::newRow("chime cut by buzzer") << Cue::Pinpon << 0.3 << Cue::Boo;
        QTest::newRow("buzzer cut by chime") << Cue::Boo << 0.2 << Cue::Pinpon;
        QTest::newRow("chime then bingo, one press") << Cue::Pinpon << 0.0 << Cue::Bingo1;
        QTest::newRow("bingo2 cut by bingo3") << Cue::Bingo2 << 1.0 << Cue::Bingo3;
        QTest::newRow("chime again") << Cue::Pinpon << 0.3 << Cue::Pinpon;
        QTest::newRow("buzzer again, at once") << Cue::Boo << 0.0 << Cue::Boo;
        QTest::newRow("fanfare again") << Cue::Bingo1 << 1.5 << Cue::Bingo1;
    }
    void nextCueCutsOffTheLast() {
        QFETCH(Cue, first);
        QFETCH(double, after);
        QFETCH(Cue, second);
        cues.Play(first);
        if (after > 0) {
            const std::vector<float> before = Channel(Render(after), 0);
            // The first cue was really sounding when it was cut.
            const std::vector<float> head(reference[int(first)].begin(),
                                          reference[int(first)].begin() + long(before.size()));
            QVERIFY(Compare(before, 0, head).correlation > 0.9999);
        }
        cues.Play(second);
        const std::vector<float>& ref = reference[int(second)];
        const std::vector<float> out = Channel(Render(double(ref.size()) / Rate + 0.5), 0);

        // What follows is the second cue alone, from its first sample: no trace of the first
        // once the first's fade is over.
        const std::vector<float> refAfterFade(ref.begin() + StopFade, ref.end());
        const Fit fit = Compare(out, StopFade, refAfterFade);
        QVERIFY2(
            fit.correlation > 0.9999 && fit.residual < Exact,
            qPrintable(
                QString("correlation %1, residual %2").arg(fit.correlation).arg(fit.residual)));
        // And silence after it, where the first would still be sounding had it gone on.
        QCOMPARE(Sounding(out, 1e-6, ref.size() + 64).Length(), 0L);
    }

    // Stereo files keep their sides apart.
    void stereoFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("stereo.wav");
        std::vector<short> samples;
        for (int i = 0; i < Rate / 2; ++i) {
            samples.push_back(short(12000 * std::sin(2 * 3.14159265358979 * 440.0 * i / Rate)));
            samples.push_back(0);
        }
        WriteWav(path, 2, samples);
        TMediaPlayer player;
        player.Open(FilePathFromQString(path));
        player.Rewind();
        player.Play();
        QCOMPARE(player.Error, 0);
        QVERIFY(player.IsPlaying());
        const std::vector<float> out = Render(1.0);
        QVERIFY(!player.IsPlaying());
        std::vector<float> leftRef;
        for (std::size_t i = 0; i < samples.size(); i += 2)
            leftRef.push_back(samples[i] / 32768.0f);
        const Fit left = Compare(Channel(out, 0), 0, leftRef);
        QVERIFY(left.correlation > 0.9999);
        QVERIFY(Sounding(Channel(out, 1), 1e-3).Length() == 0);
    }

    // Opening fails with the reason; the player then is not open.
    void openFails_data() {
        QTest::addColumn<QString>("fileName"); // in a fresh folder
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("reason");
        // In Japanese throughout, the system's failures with the file errors' texts.
        QTest::newRow("missing") << "pinpon.wav" << QByteArray() << Raw("ﾌｧｲﾙが見つかりません"_sj);
        QTest::newRow("in a missing folder")
            << "no-such-folder/pinpon.wav" << QByteArray() << Raw("不正なﾌｧｲﾙ名です"_sj);
        QTest::newRow("not a sound") << "boo.wav" << QByteArray("just some text, not RIFF data\n")
                                     << Raw("音声ファイルの形式を認識できません"_sj);
        QTest::newRow("three channels")
            << "3ch.wav" << QByteArray("3ch")
            << Raw("モノラルでもステレオでもありません (3 チャンネル)"_sj);
    }
    void openFails() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        if (content == "3ch") {
            WriteWav(path, 3, std::vector<short>(3 * 100, 1000));
        } else if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        TMediaPlayer player;
        try {
            player.Open(FilePathFromQString(path));
            QFAIL("opened");
        } catch (const NoAudioDevice&) {
            QFAIL("a file failure reported as a missing device");
        } catch (const PlatformError& error) {
            QCOMPARE(Raw(error.message()), reason);
        }
        QVERIFY(!player.IsOpen());
        QVERIFY_THROWS_EXCEPTION(PlatformError, player.Play());
    }

    // A player that is not open refuses every operation with the device message, also
    // after it was open and closed.
    void notOpenRefuses() {
        TMediaPlayer player;
        const QByteArray expected = Raw("MCI ﾃﾞﾊﾞｲｽがありません"_sj);
        for (int round = 0; round < 2; ++round) {
            for (void (TMediaPlayer::*op)() :
                 {&TMediaPlayer::Stop, &TMediaPlayer::Rewind, &TMediaPlayer::Play}) {
                try {
                    (player.*op)();
                    QFAIL("no exception");
                } catch (const PlatformError& error) {
                    QCOMPARE(Raw(error.message()), expected);
                }
            }
            player.Open(FilePathFromQString(SoundsFolder() + "/boo.wav"));
            QVERIFY(player.IsOpen());
            player.Stop();
            QCOMPARE(player.Error, 0);
            player.Close();
        }
    }

    void cleanupTestCase() { QDir::setCurrent(startDir); }
};

QTEST_APPLESS_MAIN(TestMediaPlayer)
#include "tst_mediaplayer.moc"
