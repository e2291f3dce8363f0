// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/game/SoundCues.h"

const char* const SoundCues::FileNames[5] = {"pinpon.wav", "boo.wav", "bingo1.wav", "bingo2.wav",
                                             "bingo3.wav"};

namespace {

// The separator is added even when the directory already ends in one (a root), giving two in a
// row; the system reads that as one, so the paths still name the sounds there.
FilePath CurrentSoundDir() {
    return FilePath::CurrentFolder() + std::string_view(&FilePath::kSeparator, 1);
}

} // namespace

SoundCues::SoundCues(PlayerFactory makePlayer) : makePlayer_(std::move(makePlayer)) {}

SoundCues::~SoundCues() {
    FinishPreparing();
}

Bytes SoundCues::Prepare() {
    FinishPreparing();
    SoundDir = CurrentSoundDir();
    message_ = OpenPlayers();
    return message_;
}

void SoundCues::StartPreparing(std::function<void()> done) {
    FinishPreparing();
    SoundDir = CurrentSoundDir();
    // Until the worker is joined only it touches the players and the message.
    worker_ = std::thread([this, done = std::move(done)] {
        message_ = OpenPlayers();
        if (done)
            done();
    });
}

const Bytes& SoundCues::FinishPreparing() {
    if (worker_.joinable())
        worker_.join();
    return message_;
}

Bytes SoundCues::OpenPlayers() {
    Bytes failedFiles;
    for (std::size_t k = 1; k <= players_.size(); ++k) {
        players_[k].reset();
        const FilePath fileName = SoundDir + FileNames[k - 1];
        auto player = makePlayer_();
        try {
            player->Open(fileName);
            players_[k] = std::move(player);
        } catch (const NoAudioDevice& error) {
            // Every cue would fail the same way: stay silent and say so once.
            for (auto& opened : players_)
                opened.reset();
            return "音声の出力装置を開けませんでした。効果音は鳴りません。"_sj + "\n(" +
                   error.message() + ")";
        } catch (const PlatformError& error) {
            failedFiles += "\n" + fileName.DisplayText() + " (" + error.message() + ")";
        }
    }
    if (failedFiles.empty())
        return {};
    return "次の効果音のファイルを開けませんでした。その音は鳴りません。"_sj + failedFiles;
}

void SoundCues::Play(Cue cue) {
    FinishPreparing();
    const auto own = static_cast<std::size_t>(cue);
    for (std::size_t k = 1; k <= players_.size(); ++k) {
        if (k != own && players_[k])
            players_[k]->Stop();
    }
    if (auto& player = players_[own]) {
        player->Rewind();
        player->Play();
    }
}

Cue SoundCues::BingoCue(unsigned attempts) {
    if (attempts >= 4 && attempts <= 10)
        return Cue::Bingo1;
    if (attempts >= 11 && attempts <= 17)
        return Cue::Bingo2;
    return Cue::Bingo3;
}
