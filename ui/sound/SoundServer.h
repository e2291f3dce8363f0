// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's sound server (PulseAudio, or PipeWire's PulseAudio server) as the cues' back end:
// each cue is uploaded once into the server's sample cache and played by name. The server mixes
// it in its own real-time thread, so a busy machine can neither delay nor cut it the way it
// starves a player's own mixing thread; a stop ends the stream the play started, as it does for
// a desktop's event sounds.
//
// One connection per process, made by the first call of Available() and kept until the process
// ends. Everything here may be called from any thread.

#include "core/text/Text.h"

#include <memory>
#include <vector>

namespace soundserver {

// True when a sound server answers. The first call connects (without starting a server) and
// waits for the answer; a server that is not there is not asked again.
bool Available();

class CachedSample {
public:
    // Uploads interleaved 16-bit samples (mono or stereo) into the server's cache and waits
    // until they are there. `title` names the sound to the server's clients. Throws
    // PlatformError with the server's reason when it refuses.
    CachedSample(const std::vector<short>& samples, int channels, int rate, const Bytes& title);
    ~CachedSample(); // takes the sound out of the cache again
    CachedSample(const CachedSample&) = delete;
    CachedSample& operator=(const CachedSample&) = delete;

    // Plays the sound from its beginning in a new stream; a stream this sample is still playing
    // is ended first. Returns at once.
    void Play();
    // Ends the stream this sample is playing, if any.
    void Stop();

    struct Streams; // the sample's stream, shared with the server's answers

private:
    Bytes name_; // the cache entry's name, unique to this process
    std::shared_ptr<Streams> streams_;
};

} // namespace soundserver
