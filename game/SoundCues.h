#pragma once
// The five sound cues and the rule by which they are played: a new cue stops every other
// player, then rewinds and plays its own, so one cue sounds at a time and a repeated cue
// starts again from its beginning. A player that could not be opened stays silent.

#include "platform/CuePlayer.h"
#include "platform/FilePath.h"
#include "platform/OneBased.h"
#include "platform/Text.h"

#include <functional>
#include <memory>

// Player numbers: MediaPlayer1 .. MediaPlayer5.
enum class Cue : int { Pinpon = 1, Boo = 2, Bingo1 = 3, Bingo2 = 4, Bingo3 = 5 };

class SoundCues {
public:
    using PlayerFactory = std::function<std::unique_ptr<CuePlayer>()>;

    explicit SoundCues(PlayerFactory makePlayer);

    // Set-up at window creation: SoundDir := current directory + separator, then opens the
    // five players on their files. Returns one message naming every cue that failed (empty
    // when all opened); the failed ones stay silent.
    Bytes Prepare();

    // The play rule.
    void Play(Cue cue);

    // Bingo tune by the number of attempts: 4..10 bingo1, 11..17 bingo2, otherwise bingo3.
    static Cue BingoCue(unsigned attempts);

    FilePath SoundDir;
    static const char* const FileNames[5]; // "pinpon.wav" .. "bingo3.wav"

private:
    PlayerFactory makePlayer_;
    OneBased<std::unique_ptr<CuePlayer>, 5> players_; // null: silent
};
