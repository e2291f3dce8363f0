// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a recording of the cues is read, shared by the sound test (tests/audio) and the latency
// benchmark (bench/bench_cues): a mono WAV file's samples, and where a recording sounds. A
// sample sounds when it stands above two steps of 16-bit noise, the same line for samples read
// as floats and as 16-bit integers.

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

namespace recording {

constexpr int Rate = 44100;
constexpr int SilentSteps = 2; // |sample| at most this many 16-bit steps is silence

inline bool Sounds(short sample) {
    return std::abs(int(sample)) > SilentSteps;
}
inline bool Sounds(float sample) {
    return std::fabs(sample) > (SilentSteps + 0.5f) / 32768;
}

// The samples of a mono sound file at the cues' rate, as floats or 16-bit integers; empty when
// it cannot be read as such.
template <class Sample> std::vector<Sample> ReadMono(const std::string& path) {
    static_assert(std::is_same_v<Sample, float> || std::is_same_v<Sample, short>);
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<Sample> samples;
    if (info.channels == 1 && info.samplerate == Rate) {
        samples.resize(std::size_t(info.frames));
        if constexpr (std::is_same_v<Sample, float>)
            sf_readf_float(file, samples.data(), info.frames);
        else
            sf_readf_short(file, samples.data(), info.frames);
    }
    sf_close(file);
    return samples;
}

// A stretch of samples, first and last included; first < 0 when there is none.
struct Span {
    long first = -1, last = -1;
    long Length() const { return first < 0 ? 0 : last - first + 1; }
};

// From the first sample above `level` (in full scale) to the last, looking from `from` on. A
// rendering without noise (the loopback device) is measured against a line just above zero.
template <class Sample>
Span SoundingAbove(const std::vector<Sample>& x, double level, std::size_t from = 0) {
    const double scale = std::is_same_v<Sample, short> ? 32768.0 : 1.0;
    Span span;
    for (std::size_t i = from; i < x.size(); ++i) {
        if (std::fabs(double(x[i])) > level * scale) {
            if (span.first < 0)
                span.first = long(i);
            span.last = long(i);
        }
    }
    return span;
}

// From the first sounding sample to the last.
template <class Sample> Span Sounding(const std::vector<Sample>& x) {
    Span span;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (Sounds(x[i])) {
            if (span.first < 0)
                span.first = long(i);
            span.last = long(i);
        }
    }
    return span;
}

// Stretches of sound separated by at least `quiet` samples of silence.
template <class Sample> std::vector<Span> Clips(const std::vector<Sample>& x, long quiet) {
    std::vector<Span> clips;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!Sounds(x[i]))
            continue;
        if (clips.empty() || long(i) - clips.back().last > quiet)
            clips.push_back({long(i), long(i)});
        clips.back().last = long(i);
    }
    return clips;
}

} // namespace recording
