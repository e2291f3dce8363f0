// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one latency meter, shared by the sound test (tests/audio/nullsink_play), the cue benchmark
// (bench/bench_cues) and the key-to-sound benchmark (bench/bench_answer): a recording of the
// null sink's monitor, read as it comes, that tells when a sound reached the sink.
//
// parec records into a pipe that a thread reads. The null sink consumes frames at a steady
// rate, so frame i of the recording was at the sink at T0 + i / rate; T0 is taken from the chunk
// that arrived with the least delay around the frame asked about (arrival time minus the frames
// up to its end), which removes the recorder's own transport jitter. What remains is an upper
// bound: a frame cannot arrive before it was mixed. The recorder and its reader run at
// real-time priority where the system allows it, so that a load starves what is measured, not
// the instrument.

#include "tests/support/RecordingAnalysis.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace recording {

class SinkRecorder {
public:
    using Clock = std::chrono::steady_clock;

    SinkRecorder() {
        int ends[2];
        if (pipe(ends) != 0 || (recorder_ = fork()) < 0) {
            std::fprintf(stderr, "cannot start parec\n");
            std::exit(1);
        }
        if (recorder_ == 0) {
            dup2(ends[1], STDOUT_FILENO);
            close(ends[0]);
            close(ends[1]);
            RealTime(0);
            execlp("parec", "parec", "--raw", "--format=s16le", "--rate=44100", "--channels=2",
                   "--latency-msec=5", "-d", "nullsink.monitor", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        fd_ = ends[0];
        thread_ = std::thread([this] {
            RealTime(pthread_self());
            Read();
        });
    }
    ~SinkRecorder() {
        // parec records until it is ended; then its end of the pipe closes and Read returns.
        kill(recorder_, SIGTERM);
        thread_.join();
        close(fd_);
        waitpid(recorder_, nullptr, 0);
    }
    SinkRecorder(const SinkRecorder&) = delete;
    SinkRecorder& operator=(const SinkRecorder&) = delete;

    // Frames recorded so far.
    long Frames() {
        std::lock_guard lock(mutex_);
        return long(left_.size());
    }
    // The left channel from `from` on.
    std::vector<short> Left(long from) {
        std::lock_guard lock(mutex_);
        from = std::clamp(from, 0L, long(left_.size()));
        return {left_.begin() + from, left_.end()};
    }
    // When frame `frame` was at the sink, from the least-delayed chunk within `window` frames.
    Clock::time_point FrameTime(long frame, long window = Rate * 2) {
        std::lock_guard lock(mutex_);
        Clock::duration best = Clock::duration::max();
        for (const Chunk& chunk : chunks_) {
            if (std::labs(chunk.end - frame) > window)
                continue;
            best = std::min(best, chunk.arrived.time_since_epoch() - Duration(chunk.end));
        }
        return Clock::time_point(best + Duration(frame));
    }

    // Waits `seconds`, then: when the first sounding frame recorded since frame `before` (less
    // a tenth of a second, so that an early start is not missed) was at the sink, in
    // milliseconds after `since`; nothing when none sounded. `first` gets its frame.
    std::optional<double> SoundAfter(long before, Clock::time_point since, double seconds,
                                     long* first = nullptr) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const long from = std::max(0L, before - Rate / 10);
        const Span sounding = Sounding(Left(from));
        if (sounding.first < 0)
            return std::nullopt;
        if (first)
            *first = from + sounding.first;
        return std::chrono::duration<double, std::milli>(FrameTime(from + sounding.first) - since)
            .count();
    }

private:
    struct Chunk {
        long end; // index after the chunk's last frame
        Clock::time_point arrived;
    };

    static Clock::duration Duration(long frames) {
        return std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(double(frames) / Rate));
    }
    // Thread 0: the whole process.
    static void RealTime(pthread_t thread) {
        sched_param realTime{};
        realTime.sched_priority = 10;
        if (thread)
            pthread_setschedparam(thread, SCHED_FIFO, &realTime);
        else
            sched_setscheduler(0, SCHED_FIFO, &realTime);
    }

    void Read() {
        std::vector<char> buffer(4096);
        std::string pending;
        for (;;) {
            const ssize_t got = read(fd_, buffer.data(), buffer.size());
            const auto arrived = Clock::now();
            if (got <= 0)
                break;
            pending.append(buffer.data(), std::size_t(got));
            const std::size_t whole = pending.size() / 4 * 4;
            std::lock_guard lock(mutex_);
            for (std::size_t i = 0; i < whole; i += 4) {
                short sample;
                std::memcpy(&sample, pending.data() + i, sizeof sample);
                left_.push_back(sample);
            }
            chunks_.push_back({long(left_.size()), arrived});
            pending.erase(0, whole);
        }
    }

    pid_t recorder_ = -1;
    int fd_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<short> left_;
    std::vector<Chunk> chunks_;
};

} // namespace recording
