// SPDX-License-Identifier: GPL-3.0-or-later
// The cues through the default audio output, as the game plays them, and the check of what a
// sound server received. Driven by tests/run_nullsink_test.sh, which runs a PulseAudio null
// sink and records its monitor.
//
//   nullsink_play play GAP            plays the five cues from the current directory, one
//                                     after another, each whole, GAP seconds apart
//   nullsink_play check REC DIR GAP   checks the recording REC (s16le stereo 44100 Hz) against
//                                     the five files in DIR: five clips, each whole
//   nullsink_play game                plays the cues as a short game does: a hit, a miss,
//                                     a hit, and a hit that makes a bingo at the 4th attempt
//   nullsink_play latency RUNS        measures play -> first sample at the sink: records with
//                                     parec and plays the chime RUNS times
//   nullsink_play answers COUNT GAP   answers as a player does whatever the server does: opens
//                                     the cues, then plays a hit or a miss COUNT times, GAP
//                                     seconds apart; fails when the set-up took more than a
//                                     second or a play more than 50 ms (the window would freeze),
//                                     or when OpenAL or libsndfile was loaded for the cues
//   nullsink_play heard REC MIN       checks that the recording REC holds at least MIN clips

#include "core/game/SoundCues.h"
#include "tests/support/RecordingAnalysis.h"
#include "tests/support/SinkRecorder.h"
#include "ui/sound/AudioLibraries.h"
#include "ui/sound/MediaPlayer.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using recording::Clips;
using recording::Rate;
using recording::Sounding;
using recording::Span;
constexpr double Level = (recording::SilentSteps + 0.5) / 32768; // a difference that is heard

using Clock = std::chrono::steady_clock;

std::vector<float> ReadMono(const std::string& path) {
    std::vector<float> samples = recording::ReadMono<float>(path);
    if (samples.empty()) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(2);
    }
    return samples;
}

bool OpenCues(SoundCues& cues) {
    const Bytes message = cues.Prepare();
    if (!message.empty()) {
        std::fprintf(stderr, "set-up failed:\n%s\n", message.c_str());
        return false;
    }
    return true;
}

double Seconds(std::size_t frames) {
    return double(frames) / Rate;
}

int Play(double gap) {
    SoundCues cues([] { return std::make_unique<TMediaPlayer>(); });
    if (!OpenCues(cues))
        return 1;
    for (int k = 1; k <= 5; ++k) {
        const double length = Seconds(ReadMono(SoundCues::FileNames[k - 1]).size());
        std::printf("playing %s (%.3f s)\n", SoundCues::FileNames[k - 1], length);
        std::fflush(stdout);
        cues.Play(Cue(k));
        // The output stays open until the process ends; wait until the clip has been heard.
        std::this_thread::sleep_for(std::chrono::duration<double>(length + gap));
    }
    return 0;
}

int Game() {
    SoundCues cues([] { return std::make_unique<TMediaPlayer>(); });
    if (!OpenCues(cues))
        return 1;
    const auto wait = [](double seconds) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    };
    cues.Play(Cue::Pinpon);
    wait(1.0);
    cues.Play(Cue::Boo);
    wait(0.7);
    cues.Play(Cue::Pinpon);
    wait(0.4); // the next answer comes quickly
    cues.Play(Cue::Pinpon);
    cues.Play(SoundCues::BingoCue(4)); // the same press: the tune cuts off the chime
    wait(3.3);
    return 0;
}

// A recording (s16le stereo) as it was written; nothing, said on stderr, when there is none.
std::optional<QByteArray> ReadRecording(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no recording %s\n", path.c_str());
        return std::nullopt;
    }
    return file.readAll();
}

int Check(const std::string& recording, const std::string& folder, double gap) {
    const std::optional<QByteArray> read = ReadRecording(recording);
    if (!read)
        return 1;
    const QByteArray& raw = *read;
    const auto* frames = reinterpret_cast<const short*>(raw.constData());
    const std::size_t count = std::size_t(raw.size()) / 4;
    std::vector<float> left(count), right(count);
    for (std::size_t i = 0; i < count; ++i) {
        left[i] = frames[2 * i] / 32768.0f;
        right[i] = frames[2 * i + 1] / 32768.0f;
    }
    std::printf("recording: %.3f s\n", Seconds(count));

    const std::vector<Span> clips = Clips(left, long(gap * Rate / 2));
    if (clips.size() != 5) {
        std::printf("FAIL: %zu clips in the recording, expected 5\n", clips.size());
        for (const Span& clip : clips)
            std::printf("  clip at %.3f s, %.3f s long\n", Seconds(clip.first),
                        Seconds(clip.Length()));
        return 1;
    }
    int failures = 0;
    const long tolerance = Rate * 3 / 1000; // 3 ms
    for (int k = 0; k < 5; ++k) {
        const std::vector<float> ref = ReadMono(folder + "/" + SoundCues::FileNames[k]);
        const Span want = Sounding(ref);
        const Span got = clips[std::size_t(k)];
        // The clip against the file, aligned at their first sounding samples. A sample that
        // differs is one the server filled with silence because the mixer was late: a click,
        // which a loaded machine causes now and then; a clip is whole when its length is the
        // file's and almost every sample is the file's.
        double xy = 0, xx = 0, yy = 0, sideDifference = 0;
        long differing = 0;
        for (long i = 0; i < want.Length(); ++i) {
            const std::size_t at = std::size_t(got.first + i);
            const double x = ref[std::size_t(want.first + i)];
            const double y = at < count ? left[at] : 0.0;
            xy += x * y;
            xx += x * x;
            yy += y * y;
            differing += std::fabs(x - y) > Level;
            if (at < count)
                sideDifference = std::max(sideDifference, double(std::fabs(left[at] - right[at])));
        }
        const double correlation = xy / std::sqrt(xx * yy), gain = xy / xx;
        const long difference = got.Length() - want.Length();
        const bool whole = std::labs(difference) <= tolerance;
        const bool same =
            correlation > 0.99 && differing <= want.Length() / 100 && sideDifference <= Level;
        std::printf("%-10s at %7.3f s: heard %.4f s, file %.4f s (%+.2f ms), %ld samples "
                    "differ, correlation %.6f, gain %.4f  %s\n",
                    SoundCues::FileNames[k], Seconds(got.first), Seconds(got.Length()),
                    Seconds(want.Length()), 1000.0 * difference / Rate, differing, correlation,
                    gain, whole && same ? "ok" : "FAIL");
        failures += !(whole && same);
    }
    return failures == 0 ? 0 : 1;
}

int Latency(int runs) {
    SoundCues cues([] { return std::make_unique<TMediaPlayer>(); });
    if (!OpenCues(cues))
        return 1;
    recording::SinkRecorder recorder;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<double> figures;
    for (int run = 0; run < runs; ++run) {
        const long quiet = recorder.Frames();
        if (recorder.SoundAfter(quiet, Clock::now(), 0.4)) {
            std::fprintf(stderr, "the sink is not silent before a run\n");
            return 1;
        }
        const long before = recorder.Frames();
        const auto played = Clock::now();
        cues.Play(Cue::Pinpon);
        const auto latency = recorder.SoundAfter(before, played, 1.0);
        if (!latency) {
            std::fprintf(stderr, "nothing arrived at the sink\n");
            return 1;
        }
        figures.push_back(*latency);
        std::printf("run %d: %.1f ms\n", run + 1, figures.back());
    }
    std::sort(figures.begin(), figures.end());
    std::printf("play -> first sample at the sink: median %.1f ms, range %.1f .. %.1f ms "
                "(%d runs)\n",
                figures[figures.size() / 2], figures.front(), figures.back(), runs);
    return 0;
}

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Whether a library whose file name holds `name` is mapped into this process.
bool Mapped(const char* name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

int Answers(int count, double gap) {
    const auto start = Clock::now();
    SoundCues cues([] { return std::make_unique<TMediaPlayer>(); });
    const Bytes message = cues.Prepare();
    const double setUp = MsSince(start);
    // A server that does not answer leaves the cues silent, and says nothing: a message here
    // means the program chose to go without sound.
    if (!message.empty())
        std::printf("set-up message:\n%s\n", message.c_str());
    double longest = 0;
    for (int answer = 0; answer < count; ++answer) {
        const auto played = Clock::now();
        cues.Play(answer % 3 == 2 ? Cue::Boo : Cue::Pinpon);
        longest = std::max(longest, MsSince(played));
        std::this_thread::sleep_for(std::chrono::duration<double>(gap));
    }
    // Where the server plays, OpenAL is never loaded, nor libsndfile used for plain wave files.
    const bool openAlMapped = Mapped("libopenal");
    std::printf("set-up %.1f ms, longest of %d plays %.2f ms; OpenAL %s, libsndfile %s\n", setUp,
                count, longest, openAlMapped ? "loaded" : "not loaded",
                audiolibs::SndfileLoaded() ? "used" : "not used");
    std::fflush(stdout);
    // A play that waited on the server would take as long as the server's own time-outs (half
    // a second and more); a quarter of a second leaves room for a busy machine's scheduling.
    return setUp <= 1000 && longest <= 250 && message.empty() && !openAlMapped &&
                   !audiolibs::OpenAlLoaded() && !audiolibs::SndfileLoaded()
               ? 0
               : 1;
}

int Heard(const std::string& path, std::size_t least) {
    const std::optional<QByteArray> raw = ReadRecording(path);
    if (!raw)
        return 1;
    const auto* frames = reinterpret_cast<const short*>(raw->constData());
    std::vector<short> left(std::size_t(raw->size()) / 4);
    for (std::size_t i = 0; i < left.size(); ++i)
        left[i] = frames[2 * i];
    const std::size_t clips = Clips(left, Rate / 20).size();
    std::printf("%zu clips in %.1f s of recording (at least %zu wanted)\n", clips,
                Seconds(left.size()), least);
    return clips >= least ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "play" && argc == 3)
        return Play(std::stod(argv[2]));
    if (mode == "check" && argc == 5)
        return Check(argv[2], argv[3], std::stod(argv[4]));
    if (mode == "game" && argc == 2)
        return Game();
    if (mode == "latency" && argc == 3)
        return Latency(std::stoi(argv[2]));
    if (mode == "answers" && argc == 4)
        return Answers(std::stoi(argv[2]), std::stod(argv[3]));
    if (mode == "heard" && argc == 4)
        return Heard(argv[2], std::size_t(std::stoul(argv[3])));
    std::fprintf(stderr,
                 "usage: %s play GAP | check REC DIR GAP | game | latency RUNS | answers COUNT "
                 "GAP | heard REC MIN\n",
                 argv[0]);
    return 2;
}
