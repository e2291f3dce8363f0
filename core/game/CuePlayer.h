// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the game needs of one media player, so that the cues can be played by the real audio
// back end (MediaPlayer.h) or by a test's recording stand-in.

#include "core/files/FilePath.h"
#include "core/files/PlatformError.h"
#include "core/text/Text.h"

class CuePlayer {
public:
    virtual ~CuePlayer() = default;
    // Opens the player on a sound file and waits until it is ready. Throws NoAudioDevice when
    // there is no output to play to at all, PlatformError with the reason when the file fails.
    virtual void Open(const FilePath& fileName) = 0;
    virtual void Stop() = 0;
    virtual void Rewind() = 0;
    virtual void Play() = 0;
};

// Raised by CuePlayer::Open when no audio output can be opened, whatever the file; the message
// names the device that was tried.
class NoAudioDevice : public PlatformError {
public:
    using PlatformError::PlatformError;
};
