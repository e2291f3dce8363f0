// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's sound server (PulseAudio, or PipeWire's PulseAudio server) as the cues' back end.
//
// Each cue has one playback stream of its own, opened once and kept: corked, with the whole clip
// already in the server's buffer, so that a play is one small "uncork" message and the server
// has nothing to set up (PipeWire makes and links a new node for every stream or cached sample
// it is asked to play, some 15 ms). A stop corks the stream and empties it, and the clip is
// written into it again after the play that follows has left.
//
// Nothing here waits on the server for long: a server that stops answering (stopped, hung, or
// gone) costs silent cues, never a frozen window or a hung quit. The connection's own thread
// notices a request left unanswered, drops the connection and tries again every second; when a
// server answers again, every cue's stream is opened and filled anew.
//
// One connection per process, made by the first call of Available() and kept until the process
// ends. Everything here may be called from any thread.

#include "core/text/Text.h"

#include <memory>
#include <vector>

namespace soundserver {

// True when a sound server is there: it answered, or it took the connection but has not
// answered yet (a stopped one). The first call connects, without starting a server, and waits
// at most half a second; a server that was not there is not asked again.
bool Available();

class CueStream {
public:
    // Interleaved 16-bit samples (mono or stereo). `title` names the sound to the server's
    // clients. Returns without waiting for the server: the stream is opened and filled on the
    // connection's thread, now or when a server answers. Throws PlatformError when the sound
    // is one a server cannot take.
    CueStream(std::vector<short> samples, int channels, int rate, const Bytes& title);
    ~CueStream(); // closes the stream without waiting for the server
    CueStream(const CueStream&) = delete;
    CueStream& operator=(const CueStream&) = delete;

    // Plays the clip from its beginning, ending the play before if it is still sounding.
    // Returns at once; silent while no server answers.
    void Play();
    // Ends the play, if any; the next play starts from the beginning.
    void Stop();

    // True when the stream is open and holds the whole clip, ready to be played at once (for
    // tests).
    bool Ready() const;

    struct State; // shared with the connection's thread

private:
    std::shared_ptr<State> state_;
};

} // namespace soundserver
