// SPDX-License-Identifier: GPL-3.0-or-later
// Cue latency: from the game's play request (SoundCues::Play: stop the others, rewind, play)
// to the first sounding sample at a PulseAudio null sink, for every cue, and a check that
// every clip arrived whole. Run by bench/cues.sh, which starts the sound server and ends it.
//
//   bench_cues [PLAYS] [openal]   (default 10 plays of each cue; the cues from the current
//                                 directory; "openal": through OpenAL even with a server)
//
// The time at the sink is read by the one latency meter (tests/support/SinkRecorder.h).

#include "core/game/SoundCues.h"
#include "tests/support/RecordingAnalysis.h"
#include "tests/support/SinkRecorder.h"
#include "ui/sound/MediaPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using recording::Rate;
using recording::Sounding;
using recording::Span;
constexpr int Tolerance = 64; // a heard sample this close to the file's is the file's

std::vector<short> ReadMono(const std::string& path) {
    std::vector<short> samples = recording::ReadMono<short>(path);
    if (samples.empty()) {
        std::fprintf(stderr, "bench_cues: cannot read %s as mono\n", path.c_str());
        std::exit(1);
    }
    return samples;
}

struct Figures {
    std::vector<double> latencies;
    int whole = 0;
    int plays = 0;
    double worstLengthMs = 0;
    int worstDifference = 0;
};

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace

int main(int argc, char** argv) {
    const int plays = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    if (argc > 2 && std::strcmp(argv[2], "openal") == 0)
        TMediaPlayer::AvoidSoundServer();
    SoundCues cues([] { return std::make_unique<TMediaPlayer>(); });
    if (const Bytes message = cues.Prepare(); !message.empty()) {
        std::fprintf(stderr, "bench_cues: the cues did not open:\n%s\n", message.c_str());
        return 1;
    }
    std::vector<std::vector<short>> files;
    std::vector<Span> fileSpans;
    for (const char* name : SoundCues::FileNames) {
        files.push_back(ReadMono(name));
        fileSpans.push_back(Sounding(files.back()));
    }

    recording::SinkRecorder recorder;
    Sleep(0.6); // the recorder's stream settles
    std::vector<Figures> figures(5);
    for (int play = 0; play < plays; ++play) {
        for (int k = 0; k < 5; ++k) {
            const long before = recorder.Frames();
            const auto requested = Clock::now();
            cues.Play(Cue(k + 1));
            const double length = double(files[std::size_t(k)].size()) / Rate;
            long start = 0;
            const auto latency = recorder.SoundAfter(before, requested, length + 0.35, &start);

            Figures& f = figures[std::size_t(k)];
            ++f.plays;
            if (!latency) {
                std::printf("  %-10s play %d: nothing arrived\n", SoundCues::FileNames[k],
                            play + 1);
                continue;
            }
            f.latencies.push_back(*latency);
            const std::vector<short> heard = recorder.Left(start);
            const Span got = Sounding(heard);

            // Whole: as long as the file's sounding part (within 3 ms) and the same samples.
            const Span want = fileSpans[std::size_t(k)];
            const std::vector<short>& ref = files[std::size_t(k)];
            // A dropout of even one period leaves the length as it was but the samples
            // wrong, so every sample is compared: the mono file comes out unchanged on both
            // sides, give or take the mixer's rounding.
            long damaged = 0;
            int worst = 0;
            for (long i = 0; i < want.Length(); ++i) {
                const int x = ref[std::size_t(want.first + i)];
                const std::size_t j = std::size_t(got.first + i);
                const int y = j < heard.size() ? heard[j] : 0;
                worst = std::max(worst, std::abs(y - x));
                damaged += std::abs(y - x) > Tolerance;
            }
            const double lengthMs = 1000.0 * double(got.Length() - want.Length()) / Rate;
            f.worstLengthMs = std::max(f.worstLengthMs, std::fabs(lengthMs));
            f.worstDifference = std::max(f.worstDifference, worst);
            if (std::fabs(lengthMs) <= 3.0 && damaged == 0)
                ++f.whole;
            else
                std::printf("  %-10s play %d: %+.2f ms of length, %ld samples off by more than "
                            "%d (at most %d): not whole\n",
                            SoundCues::FileNames[k], play + 1, lengthMs, damaged, Tolerance, worst);
        }
    }

    // A null sink mixes each period when the period begins and its monitor hands it on at once,
    // so a frame can reach the recorder up to one period before it is due: the figure read from
    // the recording can be low by that much, and the goal is checked against the figure plus one
    // period, the latest the cue can have sounded.
    const char* periodText = std::getenv("BENCH_SINK_PERIOD_MS");
    const double period = periodText ? std::atof(periodText) : 0.0;
    const char* labelText = std::getenv("BENCH_LABEL");
    const std::string label = labelText ? std::string(labelText) + ": " : std::string();
    std::printf("cue latency: play request -> first sounding sample at the null sink, %d plays "
                "of each; median [min .. max]; at most one sink period (%.1f ms) more\n",
                plays, period);
    std::vector<double> all;
    int wholeClips = 0, allPlays = 0;
    for (int k = 0; k < 5; ++k) {
        Figures& f = figures[std::size_t(k)];
        std::sort(f.latencies.begin(), f.latencies.end());
        all.insert(all.end(), f.latencies.begin(), f.latencies.end());
        wholeClips += f.whole;
        allPlays += f.plays;
        if (f.latencies.empty()) {
            std::printf("  %-10s no figures\n", SoundCues::FileNames[k]);
            continue;
        }
        const std::size_t n = f.latencies.size();
        const double median =
            n % 2 ? f.latencies[n / 2] : (f.latencies[n / 2 - 1] + f.latencies[n / 2]) / 2;
        std::printf("  %-10s %5.1f ms [%5.1f .. %5.1f];  whole %d of %d (length within %.2f ms, "
                    "samples within %d)\n",
                    SoundCues::FileNames[k], median, f.latencies.front(), f.latencies.back(),
                    f.whole, f.plays, f.worstLengthMs, f.worstDifference);
    }
    std::sort(all.begin(), all.end());
    if (!all.empty()) {
        const std::size_t n = all.size();
        const double median = n % 2 ? all[n / 2] : (all[n / 2 - 1] + all[n / 2]) / 2;
        std::printf("  %scue latency %5.1f ms [%5.1f .. %5.1f], at most %.1f ms (goal: median <= "
                    "10 ms)  %s\n",
                    label.c_str(), median, all.front(), all.back(), median + period,
                    median + period <= 10.0 ? "met" : "NOT MET");
    }
    std::printf("  %sclips arriving whole: %d of %d (goal: all)  %s\n", label.c_str(), wholeClips,
                allPlays, wholeClips == allPlays ? "met" : "NOT MET");
    return all.size() == std::size_t(allPlays) ? 0 : 1;
}
