// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TMediaPlayer: one wave file, preloaded, played asynchronously.
//
// Where a desktop sound server runs (Linux: PulseAudio, or PipeWire's PulseAudio server), each
// player keeps a stream of its own open in the server, corked and filled with the whole sound,
// and a play uncorks it (SoundServer.h). Elsewhere (Windows, or no server) each player holds one
// OpenAL Soft buffer and one source; all share one output device and context, opened at the
// first Open and closed when the process exits: closing it any earlier would cut off the tail
// of a sound still playing. The first Open chooses for the whole process. A plain 16-bit wave
// file is read by the player itself; any other is read by libsndfile. On Linux OpenAL and
// libsndfile are loaded at their first use only (AudioLibraries.h).

#include "core/game/CuePlayer.h"

#include <memory>
#include <vector>

namespace soundserver {
class CueStream;
}

class TMediaPlayer : public CuePlayer {
public:
    TMediaPlayer();
    ~TMediaPlayer() override;
    TMediaPlayer(const TMediaPlayer&) = delete;
    TMediaPlayer& operator=(const TMediaPlayer&) = delete;

    // Reads the whole file (any format libsndfile reads, mono or stereo) as 16-bit PCM and
    // waits until it is ready to play. Throws NoAudioDevice when no output can be opened,
    // PlatformError with the reason when the file cannot be read.
    void Open(const FilePath& fileName) override;

    // Stop and Play keep a failure in Error instead of raising it; Rewind's result is ignored.
    // On a player that is not open each raises "MCI ﾃﾞﾊﾞｲｽがありません".
    void Stop() override;
    void Rewind() override;
    void Play() override; // returns at once; plays from the current position

    void Close();
    bool IsOpen() const { return open_; }
    bool IsPlaying() const;

    FilePath FileName;
    int Error = 0; // OpenAL error code of the last Stop or Play, 0 when it succeeded

    // OpenAL Soft reads its settings once, from files and from ALSOFT_CONF, which names ours
    // unless the user has chosen one. Call first thing in main(), while no other thread
    // exists to read the environment as it changes.
    static void UseOwnOpenAlSettings();
    // The name of the settings file the program installs beside its data.
    static const char* const OpenAlSettingsFile;

    // For benchmarks: play through OpenAL even where a sound server runs. Call before the
    // first Open of the process.
    static void AvoidSoundServer();

    // For tests: render through OpenAL Soft's loopback device at `rate` Hz, stereo float,
    // instead of the default output. Call before the first Open of the process.
    static void UseLoopbackDevice(int rate);
    // Mixes the next `frames` frames of the loopback device (interleaved left, right).
    static std::vector<float> RenderLoopback(int frames);

private:
    void RequireOpen() const;

    std::unique_ptr<soundserver::CueStream> sample_; // when the server plays it
    unsigned buffer_ = 0;                            // ALuint
    unsigned source_ = 0;                            // ALuint
    bool open_ = false;
};
