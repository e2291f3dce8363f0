// SPDX-License-Identifier: GPL-3.0-or-later
// The cue table, the play rule and the set-up of the five players, through the recording
// stand-in for the media player (tests/support/RecordingPlayer.h): every Open, Stop, Rewind and
// Play lands in one log.

#include "core/game/SoundCues.h"
#include "core/text/Text.h"
#include "tests/support/CoreFixtures.h"
#include "tests/support/RecordingPlayer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// `folder` and `name` joined as the set-up joins them: the folder's own string, one
// separator, the name.
std::filesystem::path Joined(const std::filesystem::path& folder, const char* name) {
    std::filesystem::path joined = folder;
    joined += std::filesystem::path::string_type(1, std::filesystem::path::preferred_separator);
    joined += name;
    return joined;
}

// ---- the play rule

struct PlayCase {
    const char* name;
    Cue cue;
    std::string expected;
};

class PlayRule : public testing::TestWithParam<PlayCase> {};

// Each event stops every other player in player order, then rewinds and plays its own.
TEST_P(PlayRule, StopsTheOthersThenRewindsAndPlays) {
    CueRecorder recorder;
    SoundCues cues(recorder.Factory());
    EXPECT_EQ(cues.Prepare(), "");
    recorder.log.clear();

    cues.Play(GetParam().cue);
    EXPECT_EQ(recorder.Operations(), GetParam().expected);

    // The same cue again is the same sequence: its rewind starts it over.
    recorder.log.clear();
    cues.Play(GetParam().cue);
    EXPECT_EQ(recorder.Operations(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    SoundCues, PlayRule,
    testing::Values(PlayCase{"correct answer", Cue::Pinpon, "2S 3S 4S 5S 1R 1P"},
                    PlayCase{"miss or repeat", Cue::Boo, "1S 3S 4S 5S 2R 2P"},
                    PlayCase{"bingo 4..10", Cue::Bingo1, "1S 2S 4S 5S 3R 3P"},
                    PlayCase{"bingo 11..17", Cue::Bingo2, "1S 2S 3S 5S 4R 4P"},
                    PlayCase{"bingo otherwise", Cue::Bingo3, "1S 2S 3S 4S 5R 5P"}),
    CaseName());

// A correct answer that makes a bingo: the chime's rewind and play, then the tune's rule
// stops the chime it just started.
TEST(SoundCues, ChimeThenBingo) {
    CueRecorder recorder;
    SoundCues cues(recorder.Factory());
    cues.Prepare();
    recorder.log.clear();
    cues.Play(Cue::Pinpon);
    cues.Play(SoundCues::BingoCue(4));
    EXPECT_EQ(recorder.Operations(), "2S 3S 4S 5S 1R 1P 1S 2S 4S 5S 3R 3P");
}

struct BingoCase {
    const char* name;
    unsigned attempts;
    Cue cue;
};

class BingoTune : public testing::TestWithParam<BingoCase> {};

TEST_P(BingoTune, ByTheNumberOfAttempts) {
    EXPECT_EQ(SoundCues::BingoCue(GetParam().attempts), GetParam().cue);
}

INSTANTIATE_TEST_SUITE_P(
    SoundCues, BingoTune,
    testing::Values(BingoCase{"0", 0u, Cue::Bingo3}, BingoCase{"3", 3u, Cue::Bingo3},
                    BingoCase{"4", 4u, Cue::Bingo1}, BingoCase{"7", 7u, Cue::Bingo1},
                    BingoCase{"10", 10u, Cue::Bingo1}, BingoCase{"11", 11u, Cue::Bingo2},
                    BingoCase{"17", 17u, Cue::Bingo2}, BingoCase{"18", 18u, Cue::Bingo3},
                    BingoCase{"255", 255u, Cue::Bingo3},
                    // The count does not wrap at 256: 260 is a late bingo, not a fourth attempt.
                    BingoCase{"256", 256u, Cue::Bingo3}, BingoCase{"260", 260u, Cue::Bingo3},
                    BingoCase{"267", 267u, Cue::Bingo3}),
    [](const testing::TestParamInfo<BingoCase>& info) {
        return "attempts" + std::string(info.param.name);
    });

// ---- the set-up

// The players open in order 1..5, each on the current directory, one added separator and
// its file.
TEST(SoundCues, OpensInOrderFromCurrentDirectory) {
    ScratchFolder scratch;
    CurrentFolderScope inside(scratch.folder());
    const std::filesystem::path here = std::filesystem::current_path();

    CueRecorder recorder;
    SoundCues cues(recorder.Factory());
    EXPECT_EQ(cues.Prepare(), "");
    EXPECT_EQ(cues.SoundDir.Native(), Joined(here, ""));
    std::vector<std::filesystem::path> expected;
    for (const char* file : SoundCues::FileNames)
        expected.push_back(Joined(here, file));
    EXPECT_EQ(recorder.opened, expected);
    EXPECT_EQ(recorder.log,
              (std::vector<std::string>{"1 Open", "2 Open", "3 Open", "4 Open", "5 Open"}));

    // Later changes of the current directory (the file dialogs) leave the cues alone.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    EXPECT_EQ(cues.SoundDir.Native(), Joined(here, ""));
}

// A directory that already ends in a separator still gets one: the root gives two.
TEST(SoundCues, RootGetsASecondSeparator) {
    const std::filesystem::path root = std::filesystem::current_path().root_path(); // "/", "C:\"
    CurrentFolderScope atRoot(root);
    CueRecorder recorder;
    SoundCues cues(recorder.Factory());
    cues.Prepare();
    const std::filesystem::path::string_type separator(1,
                                                       std::filesystem::path::preferred_separator);
    EXPECT_EQ(cues.SoundDir.Native().native(), root.native() + separator);
    ASSERT_FALSE(recorder.opened.empty());
    EXPECT_EQ(recorder.opened[0].native(),
              root.native() + separator + std::filesystem::path("pinpon.wav").native());
#ifndef _WIN32
    EXPECT_EQ(cues.SoundDir.DisplayText(), "//");
#endif
}

// Files that fail: one message lists each of them with the player's reason, in cue order;
// their cues are silent, the others play by the rule without them.
struct FailCase {
    const char* name;
    std::set<std::string> failing;
    std::vector<std::string> sequences; // per cue 1..5 after the set-up
};

class FailedFiles : public testing::TestWithParam<FailCase> {};

TEST_P(FailedFiles, AreListedAndSilent) {
    ScratchFolder scratch;
    CurrentFolderScope inside(scratch.folder());
    CueRecorder recorder;
    for (const std::string& file : GetParam().failing)
        recorder.failFiles[file] = "reason for " + file;
    SoundCues cues(recorder.Factory());
    const Bytes message = cues.Prepare();

    Bytes expected = "次の効果音のファイルを開けませんでした。その音は鳴りません。"_sj;
    for (const char* file : SoundCues::FileNames) {
        if (GetParam().failing.count(file))
            expected += "\n" + cues.SoundDir.DisplayText() + file + " (reason for " + file + ")";
    }
    EXPECT_EQ(message, expected);
    // Every player was tried, also after a failure.
    EXPECT_EQ(recorder.created, 5);

    for (int k = 1; k <= 5; ++k) {
        recorder.log.clear();
        cues.Play(Cue(k));
        EXPECT_EQ(recorder.Operations(), GetParam().sequences.at(k - 1)) << "cue " << k;
        // A cue sounds exactly when its player opened.
        const std::string own = std::to_string(k) + "R " + std::to_string(k) + "P";
        EXPECT_EQ(recorder.Operations().ends_with(own),
                  !GetParam().failing.count(SoundCues::FileNames[k - 1]))
            << "cue " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    SoundCues, FailedFiles,
    testing::Values(FailCase{"boo and bingo2",
                             {"boo.wav", "bingo2.wav"},
                             {"3S 5S 1R 1P", "1S 3S 5S", "1S 5S 3R 3P", "1S 3S 5S", "1S 3S 5R 5P"}},
                    FailCase{"only pinpon",
                             {"pinpon.wav"},
                             {"2S 3S 4S 5S", "3S 4S 5S 2R 2P", "2S 4S 5S 3R 3P", "2S 3S 5S 4R 4P",
                              "2S 3S 4S 5R 5P"}},
                    FailCase{"all five",
                             {"pinpon.wav", "boo.wav", "bingo1.wav", "bingo2.wav", "bingo3.wav"},
                             {"", "", "", "", ""}}),
    CaseName());

// The set-up on a worker thread: the same opens in the same order, off the calling thread,
// the same message, the end announced from the worker; a play asked for while the players
// are still opening waits for them, so no step of the rule is lost or comes first.
TEST(SoundCues, SetUpOnWorkerThread) {
    ScratchFolder scratch;
    CurrentFolderScope inside(scratch.folder());
    const std::filesystem::path here = std::filesystem::current_path();
    CueRecorder recorder;
    recorder.failFiles["bingo1.wav"] = "reason";
    std::promise<void> release; // the opens wait for it
    const std::shared_future<void> released = release.get_future().share();
    std::thread::id openedOn;
    recorder.beforeOpen = [&] {
        openedOn = std::this_thread::get_id();
        released.wait();
    };
    std::atomic<int> doneCalls = 0;
    std::thread::id doneOn;
    SoundCues cues(recorder.Factory());
    cues.StartPreparing([&] {
        doneOn = std::this_thread::get_id();
        ++doneCalls;
    });
    // The directory is taken at once: a change now does not move the sounds.
    const FilePath soundDir = cues.SoundDir;
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.set_value();
    });
    cues.Play(Cue::Boo);
    opener.join();

    EXPECT_EQ(doneCalls.load(), 1);
    EXPECT_NE(openedOn, std::this_thread::get_id());
    EXPECT_EQ(doneOn, openedOn);
    EXPECT_EQ(cues.SoundDir, soundDir);
    EXPECT_EQ(soundDir.Native(), Joined(here, ""));
    std::vector<std::filesystem::path> expected;
    for (const char* file : SoundCues::FileNames)
        expected.push_back(Joined(here, file));
    EXPECT_EQ(recorder.opened, expected);
    EXPECT_EQ(recorder.log.size(), std::size_t(5 + 5));
    EXPECT_EQ(recorder.Operations(), "1S 4S 5S 2R 2P");
    EXPECT_EQ(cues.FinishPreparing(),
              "次の効果音のファイルを開けませんでした。その音は鳴りません。"_sj + "\n" +
                  cues.SoundDir.DisplayText() + "bingo1.wav (reason)");
}

// No output device: one message that says so, with the device's detail, and no cue
// sounds; the other files are not tried, they would fail the same way.
TEST(SoundCues, NoDeviceSilencesAll) {
    CueRecorder recorder;
    recorder.noDevice = true;
    recorder.noDeviceReason = "no output here";
    SoundCues cues(recorder.Factory());
    const Bytes message = cues.Prepare();
    EXPECT_EQ(message,
              "音声の出力装置を開けませんでした。効果音は鳴りません。"_sj + "\n(no output here)");
    EXPECT_EQ(recorder.created, 1);
    recorder.log.clear();
    for (int k = 1; k <= 5; ++k)
        cues.Play(Cue(k));
    EXPECT_EQ(recorder.Operations(), "");
    // The box adds no full stop after the closing parenthesis.
    EXPECT_EQ(WithFullStop(message), message);
}

// The sounds are opened by the folder's own name, whatever CP932 can spell of it; the box
// shows the name in CP932, with "?" for a character it has no code for.
struct FolderCase {
    const char* name;
    const char* folder; // UTF-8
    Bytes shown;        // the folder's name in the error box
};

class SoundFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(SoundFolder, OpensByTheSystemsOwnName) {
    ScratchFolder scratch;
    const std::string utf8 = GetParam().folder;
    const std::filesystem::path folder =
        scratch.folder() / std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
    std::filesystem::create_directory(folder);
    CurrentFolderScope inside(folder);
    const std::filesystem::path here = std::filesystem::current_path();

    CueRecorder recorder;
    recorder.failFiles["boo.wav"] = "gone";
    SoundCues cues(recorder.Factory());
    const Bytes message = cues.Prepare();
    EXPECT_EQ(cues.SoundDir.Native(), Joined(here, ""));
    ASSERT_EQ(recorder.opened.size(), 5u);
    EXPECT_EQ(recorder.opened[1], Joined(here, "boo.wav"));
    const Bytes separator(1, FilePath::kSeparator);
    const Bytes shown = FilePath(here.parent_path()).DisplayText() + separator + GetParam().shown +
                        separator + "boo.wav (gone)";
    EXPECT_TRUE(message.ends_with("\n" + shown)) << ShownBytes(message);
}

INSTANTIATE_TEST_SUITE_P(SoundCues, SoundFolder,
                         testing::Values(FolderCase{"Japanese", "効果音テスト", "効果音テスト"_sj},
                                         FolderCase{"outside CP932", "sons é 😀", "sons ? ?"}),
                         CaseName());

} // namespace
