// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recording stand-in media player of the tests and the benchmarks (SilentPlayer.h's plays
// and notes nothing): the players one factory makes write every Open, Stop, Rewind and Play
// into one log, so that the play rule can be read back in order; a file or the whole device can
// be made to fail. Plain C++: the core's tests use it as the window tests do.

#include "core/files/FilePath.h"
#include "core/game/CuePlayer.h"
#include "core/game/SoundCues.h"
#include "core/text/Text.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

class CueRecorder {
public:
    // Set before the players are opened.
    std::map<std::string, Bytes> failFiles; // file name (no folder) -> reason Open throws
    bool noDevice = false;                  // every Open throws NoAudioDevice with:
    Bytes noDeviceReason = "no output device";
    // Off for long runs that read only the counts below, so that the log does not grow.
    bool keepLog = true;

    std::set<std::thread::id> openingThreads; // where the players were opened
    std::function<void()> beforeOpen;         // run by each Open before anything else

    // "1 Open", "3 Stop", "1 Rewind", "1 Play", in order.
    std::vector<std::string> log;
    std::vector<std::filesystem::path> opened; // the paths of the opens, as the system's own
    int created = 0;                           // players made
    int plays = 0;                             // Play requests
    int lastPlayed = 0;                        // the player of the last Play request

    // Forgets what earlier players did, for a new set; the failures set up stay.
    void Forget() {
        openingThreads.clear();
        log.clear();
        opened.clear();
        created = plays = lastPlayed = 0;
    }

    // Makes players numbered 1, 2, ... in the order SoundCues asks for them.
    SoundCues::PlayerFactory Factory();

    // The requests of the log other than the opens, as "2S 3S 4S 5S 1R 1P".
    std::string Operations() const {
        std::string ops;
        for (const std::string& entry : log) {
            const std::size_t space = entry.find(' ');
            if (entry.compare(space + 1, 4, "Open") == 0)
                continue;
            if (!ops.empty())
                ops += ' ';
            ops += entry.substr(0, space) + entry[space + 1];
        }
        return ops;
    }
    // The operations, then an empty log.
    std::string TakeOperations() {
        std::string ops = Operations();
        log.clear();
        return ops;
    }
    // The names (no folder) of the files opened, in order.
    std::vector<std::string> OpenedFiles() const {
        std::vector<std::string> files;
        for (const std::filesystem::path& path : opened)
            files.push_back(FilePath(path).FileName());
        return files;
    }

    void Note(int player, const std::string& what) {
        if (keepLog)
            log.push_back(std::to_string(player) + " " + what);
    }
};

class RecordingPlayer : public CuePlayer {
public:
    RecordingPlayer(CueRecorder& recorder, int number) : recorder_(recorder), number_(number) {}

    void Open(const FilePath& fileName) override {
        if (recorder_.beforeOpen)
            recorder_.beforeOpen();
        recorder_.openingThreads.insert(std::this_thread::get_id());
        recorder_.Note(number_, "Open");
        recorder_.opened.push_back(fileName.Native());
        if (recorder_.noDevice)
            throw NoAudioDevice(recorder_.noDeviceReason);
        const auto failure = recorder_.failFiles.find(fileName.FileName());
        if (failure != recorder_.failFiles.end())
            throw PlatformError(failure->second);
    }
    void Stop() override { recorder_.Note(number_, "Stop"); }
    void Rewind() override { recorder_.Note(number_, "Rewind"); }
    void Play() override {
        recorder_.Note(number_, "Play");
        ++recorder_.plays;
        recorder_.lastPlayed = number_;
    }

private:
    CueRecorder& recorder_;
    int number_;
};

inline SoundCues::PlayerFactory CueRecorder::Factory() {
    return [this] { return std::make_unique<RecordingPlayer>(*this, ++created); };
}
