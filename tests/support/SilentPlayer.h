// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A media player that plays nothing, for window tests that do not look at the cues.

#include "core/game/CuePlayer.h"

class SilentPlayer : public CuePlayer {
public:
    void Open(const FilePath&) override {}
    void Stop() override {}
    void Rewind() override {}
    void Play() override {}
};
