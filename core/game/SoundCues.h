// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The five sound cues and the rule by which they are played: a new cue stops every other
// player, then rewinds and plays its own, so one cue sounds at a time and a repeated cue
// starts again from its beginning. A player that could not be opened stays silent.

#include "core/files/FilePath.h"
#include "core/game/CuePlayer.h"
#include "core/game/OneBased.h"
#include "core/text/Text.h"

#include <functional>
#include <memory>
#include <thread>

// Player numbers: MediaPlayer1 .. MediaPlayer5.
enum class Cue : int { Pinpon = 1, Boo = 2, Bingo1 = 3, Bingo2 = 4, Bingo3 = 5 };

class SoundCues {
public:
    using PlayerFactory = std::function<std::unique_ptr<CuePlayer>()>;

    explicit SoundCues(PlayerFactory makePlayer);
    ~SoundCues(); // waits for a set-up still running
    SoundCues(const SoundCues&) = delete;
    SoundCues& operator=(const SoundCues&) = delete;

    // Set-up at window creation: SoundDir becomes the current directory and a separator, then
    // the five players open their files. Returns one message naming every cue that failed
    // (empty when all opened); the failed ones stay silent.
    Bytes Prepare();

    // The same set-up with the opening on a worker thread, so that the window can be shown
    // meanwhile: SoundDir is taken at once, then the players open (the sound device, the
    // files) on the worker, which calls `done` when it has finished. Play waits for it if it
    // has not.
    void StartPreparing(std::function<void()> done);
    // Waits for the set-up started by StartPreparing if it is still running; returns its
    // message (Prepare's).
    const Bytes& FinishPreparing();

    // The play rule.
    void Play(Cue cue);

    // Bingo tune by the number of attempts: 4..10 bingo1, 11..17 bingo2, otherwise bingo3.
    static Cue BingoCue(unsigned attempts);

    FilePath SoundDir;
    static const char* const FileNames[5]; // "pinpon.wav" .. "bingo3.wav"

private:
    Bytes OpenPlayers();

    PlayerFactory makePlayer_;
    std::thread worker_;
    Bytes message_;                                   // of the last set-up
    OneBased<std::unique_ptr<CuePlayer>, 5> players_; // null: silent
};
