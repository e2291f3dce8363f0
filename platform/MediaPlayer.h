#pragma once
// TMediaPlayer: one wave file, preloaded, played asynchronously through OpenAL Soft.
//
// Each player holds one OpenAL buffer, filled by libsndfile when it opens, and one source.
// All players share one output device and context, opened at the first Open and closed when
// the process exits: closing it any earlier would cut off the tail of a sound still playing.

#include "platform/CuePlayer.h"

#include <vector>

class TMediaPlayer : public CuePlayer {
public:
    TMediaPlayer() = default;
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

    // For tests: render through OpenAL Soft's loopback device at `rate` Hz, stereo float,
    // instead of the default output. Call before the first Open of the process.
    static void UseLoopbackDevice(int rate);
    // Mixes the next `frames` frames of the loopback device (interleaved left, right).
    static std::vector<float> RenderLoopback(int frames);

private:
    void RequireOpen() const;

    unsigned buffer_ = 0; // ALuint
    unsigned source_ = 0; // ALuint
    bool open_ = false;
};
