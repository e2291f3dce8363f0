#include "game/SoundCues.h"

#include "platform/Cp932.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <filesystem>
#include <string>
#include <system_error>
#include <type_traits>

const char* const SoundCues::FileNames[5] = {"pinpon.wav", "boo.wav", "bingo1.wav", "bingo2.wav",
                                             "bingo3.wav"};

namespace {

using NativeString = std::filesystem::path::string_type;
constexpr bool NativeIsWide = std::is_same_v<std::filesystem::path::value_type, wchar_t>;

// CP932 for text that is shown or, on Windows, handed back to the system: a character without
// a code becomes "?", as the system's own ANSI conversion does.
Bytes EncodeOrMark(std::u16string_view text) {
    Bytes out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (auto bytes = cp932::encodeChar(c))
            out += *bytes;
        else
            out += '?';
    }
    return out;
}

// The current directory as the program's bytes. On Windows the system's name is encoded in
// CP932; elsewhere a directory name already is bytes, and those bytes are the path.
Bytes CurrentDirectory() {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error)
        return "."; // a directory that was removed under us: the opens report the failure
    const NativeString& native = current.native();
    if constexpr (NativeIsWide) {
        const std::u16string wide(native.begin(), native.end());
        return EncodeOrMark(wide);
    } else {
        return Bytes(native.begin(), native.end());
    }
}

// A path for the error box, which shows CP932: on Windows the path is that already; elsewhere
// the file system's bytes are decoded the way the system names files.
Bytes ForDisplay(const Bytes& path) {
    if constexpr (NativeIsWide) {
        return path;
    } else {
        const QString name = QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
        return EncodeOrMark(std::u16string_view(reinterpret_cast<const char16_t*>(name.utf16()),
                                                std::size_t(name.size())));
    }
}

} // namespace

SoundCues::SoundCues(PlayerFactory makePlayer) : makePlayer_(std::move(makePlayer)) {}

Bytes SoundCues::Prepare() {
    // The separator is added even when the directory already ends in one (a root), giving two
    // in a row; the system reads that as one, so the paths still name the sounds there.
    SoundDir = CurrentDirectory() + char(std::filesystem::path::preferred_separator);

    Bytes failedFiles;
    for (std::size_t k = 1; k <= players_.size(); ++k) {
        players_[k].reset();
        const Bytes fileName = SoundDir + FileNames[k - 1];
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
            failedFiles += "\n" + ForDisplay(fileName) + " (" + error.message() + ")";
        }
    }
    if (failedFiles.empty())
        return {};
    return "次の効果音のファイルを開けませんでした。その音は鳴りません。"_sj + failedFiles;
}

void SoundCues::Play(Cue cue) {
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

bool SoundCues::IsAudible(Cue cue) const {
    return players_[static_cast<std::size_t>(cue)] != nullptr;
}
