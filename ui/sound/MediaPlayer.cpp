// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sound/MediaPlayer.h"

#include "core/files/FileIo.h"
#include "core/files/IoError.h"
#include "core/text/Cp932.h"
#ifdef TANGOMASU_SOUND_SERVER
#include "ui/sound/SoundServer.h"
#else
// Without a desktop sound server (Windows) no player holds a server's stream: an empty type
// keeps one body of code for both.
namespace soundserver {
class CueStream {
public:
    void Play() {}
    void Stop() {}
};
} // namespace soundserver
#endif

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
#include "ui/sound/AudioLibraries.h"

#include <AL/alext.h>
#include <AL/efx.h>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// ---- The two libraries, loaded where they are used --------------------------------------

const audiolibs::OpenAl& Al() {
    const audiolibs::OpenAl* library = audiolibs::LoadOpenAl();
    if (!library)
        throw NoAudioDevice("OpenAL (libopenal.so.1) を読み込めません"_sj);
    return *library;
}

const audiolibs::Sndfile& Sf() {
    const audiolibs::Sndfile* library = audiolibs::LoadSndfile();
    if (!library)
        throw PlatformError("音声ファイルを読むライブラリ (libsndfile.so.1) を読み込めません"_sj);
    return *library;
}

// ---- Text for the error box ---------------------------------------------------------------

// Why libsndfile could not open or read `fileName`, in Japanese: its own texts are English,
// and for a failure of the system they quote the C library's text, English here too. A
// failure of the system gets the file errors' texts and codes; libsndfile's own errors a text
// for each of the three it names, or their number.
Bytes SndfileReason(int error, int osError, const FilePath& fileName) {
    switch (error) {
    case SF_ERR_SYSTEM:
        return IoErrorMessage(osError, fileName);
    case SF_ERR_UNRECOGNISED_FORMAT:
        return "音声ファイルの形式を認識できません"_sj;
    case SF_ERR_MALFORMED_FILE:
        return "音声ファイルが壊れています"_sj;
    case SF_ERR_UNSUPPORTED_ENCODING:
        return "この音声ファイルの符号化方式には対応していません"_sj;
    default:
        return "音声ファイルを読めません (ｴﾗｰ "_sj + std::to_string(error) + ")";
    }
}

// OpenAL names its devices in UTF-8.
Bytes DeviceName(const ALCchar* name) {
    return cp932::encodeOrMark(cp932::decodeUtf8(name));
}

Bytes Hex(int code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(code));
    return text;
}

// ---- The one output of the process --------------------------------------------------------

// Plain data, so it is never destroyed: a player that outlives the exit handler (one with
// static storage) finds the context gone and frees nothing on it.
struct Output {
    ALCdevice* device;
    ALCcontext* context;
    int loopbackRate; // 0: the default output device
    bool exitHandlerSet;
    bool directChannels; // AL_SOFT_direct_channels
    bool avoidServer;    // OpenAL even where a sound server runs
};
Output output = {nullptr, nullptr, 0, false, false, false};

void CloseOutputAtExit() {
    if (!output.device)
        return;
    Al().alcMakeContextCurrent(nullptr);
    if (output.context)
        Al().alcDestroyContext(output.context);
    Al().alcCloseDevice(output.device);
    output.context = nullptr;
    output.device = nullptr;
}

Bytes DefaultDeviceName() {
    const ALCchar* name = nullptr;
    if (Al().alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT"))
        name = Al().alcGetString(nullptr, ALC_DEFAULT_ALL_DEVICES_SPECIFIER);
    if (!name || !*name)
        name = Al().alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    if (!name || !*name)
        return "既定の出力装置"_sj;
    return "\""_sj + DeviceName(name) + "\"";
}

ALCdevice* OpenLoopback(int rate, const ALCint** attributes) {
    using OpenFn = ALCdevice*(ALC_APIENTRY*)(const ALCchar*);
    using SupportedFn = ALCboolean(ALC_APIENTRY*)(ALCdevice*, ALCsizei, ALCenum, ALCenum);
    if (!Al().alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        throw NoAudioDevice("OpenAL のループバック装置がありません"_sj);
    auto open =
        reinterpret_cast<OpenFn>(Al().alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<SupportedFn>(
        Al().alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    ALCdevice* device = open ? open(nullptr) : nullptr;
    if (!device || !supported || !supported(device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        if (device)
            Al().alcCloseDevice(device);
        throw NoAudioDevice("OpenAL のループバック装置を開けません"_sj);
    }
    static ALCint loopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                          ALC_STEREO_SOFT,
                                          ALC_FORMAT_TYPE_SOFT,
                                          ALC_FLOAT_SOFT,
                                          ALC_FREQUENCY,
                                          0,
                                          ALC_HRTF_SOFT,
                                          ALC_FALSE,
                                          0};
    loopbackAttributes[5] = rate;
    *attributes = loopbackAttributes;
    return device;
}

void EnsureOutput() {
    if (output.context)
        return;
    // No effect sends: the cues use none, and each one costs memory in every voice.
    static const ALCint ownAttributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    const ALCint* attributes = ownAttributes;
    ALCdevice* device = nullptr;
    if (output.loopbackRate > 0) {
        device = OpenLoopback(output.loopbackRate, &attributes);
    } else {
        device = Al().alcOpenDevice(nullptr);
        // With no sound server the library's own error code says nothing useful.
        if (!device)
            throw NoAudioDevice(DefaultDeviceName() + " を開けません"_sj);
    }
    ALCcontext* context = Al().alcCreateContext(device, attributes);
    if (!context || !Al().alcMakeContextCurrent(context)) {
        if (context)
            Al().alcDestroyContext(context);
        const ALCchar* name = Al().alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
        const Bytes shown = name && *name ? "\"" + DeviceName(name) + "\"" : "既定の出力装置"_sj;
        Al().alcCloseDevice(device);
        throw NoAudioDevice(shown + " で音を鳴らせません"_sj);
    }
    output.device = device;
    output.context = context;
    output.directChannels = Al().alIsExtensionPresent("AL_SOFT_direct_channels");
    if (!output.exitHandlerSet) {
        std::atexit(CloseOutputAtExit);
        output.exitHandlerSet = true;
    }
}

#ifdef TANGOMASU_SOUND_SERVER
// The server plays the cues unless the tests render them or a benchmark compares.
bool ServerPlays() {
    return output.loopbackRate == 0 && !output.avoidServer && !output.context &&
           soundserver::Available();
}
#endif

// ---- The settings file ------------------------------------------------------------------

// Where the installed program finds its data, from its own folder ("../share/tangomasu/").
#ifndef TANGOMASU_DATA_FROM_PROGRAM
#define TANGOMASU_DATA_FROM_PROGRAM ""
#endif

// ---- Reading a file -----------------------------------------------------------------------

SNDFILE* OpenSoundFile(const FilePath& fileName, SF_INFO* info) {
#ifdef _WIN32
    // The wide-character open takes any name the system has.
    return Sf().sf_wchar_open(fileName.Native().c_str(), SFM_READ, info);
#else
    return Sf().sf_open(fileName.Native().c_str(), SFM_READ, info);
#endif
}

struct Pcm {
    std::vector<short> samples; // interleaved
    int channels = 0;
    int rate = 0;
};

// A plain wave file (16-bit PCM, mono or stereo, as the cues are), read without libsndfile;
// nothing when the file is anything else, which libsndfile then reads or explains.
std::optional<Pcm> ReadPlainWave(const FilePath& fileName) {
    fileio::File file;
    fileio::Kind kind = fileio::Kind::Missing;
    std::uint64_t size = 0;
    // Anything larger than OpenAL could take is left to libsndfile's own refusal.
    if (file.Open(fileName.Native(), fileio::Access::Read) != 0 || file.Describe(kind, size) != 0 ||
        kind != fileio::Kind::PlainFile || size < 44 || size > INT_MAX / 2)
        return std::nullopt;
    // Exactly `count` bytes, or false.
    const auto read = [&file](char* into, std::size_t count) {
        for (std::size_t got = 0; count > 0; into += got, count -= got)
            if (file.Read(into, count, got) != 0 || got == 0)
                return false;
        return true;
    };
    const auto word = [](const char* at, int count) {
        std::uint32_t value = 0;
        for (int i = count - 1; i >= 0; --i)
            value = value << 8 | std::uint8_t(at[i]);
        return value;
    };
    char head[12];
    if (!read(head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return std::nullopt;
    Pcm pcm;
    bool format = false;
    std::uint64_t at = sizeof head;
    for (char chunk[8]; at + 8 <= size && read(chunk, sizeof chunk);) {
        const std::uint32_t length = word(chunk + 4, 4);
        at += sizeof chunk;
        if (length > size - at)
            return std::nullopt; // shorter than it says: libsndfile plays what it holds
        if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 16) {
            char fmt[16];
            if (!read(fmt, sizeof fmt))
                return std::nullopt;
            const std::uint32_t tag = word(fmt, 2), bits = word(fmt + 14, 2);
            pcm.channels = int(word(fmt + 2, 2));
            pcm.rate = int(word(fmt + 4, 4));
            // Anything but plain PCM (an extensible header too) is left to libsndfile.
            if (tag != 1 || bits != 16 || (pcm.channels != 1 && pcm.channels != 2) ||
                pcm.rate <= 0 || word(fmt + 12, 2) != std::uint32_t(2 * pcm.channels))
                return std::nullopt;
            format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Straight into the samples: the sound is held once.
            if (!format || length % (2 * std::uint32_t(pcm.channels)) != 0)
                return std::nullopt;
            pcm.samples.resize(length / 2);
            if (!read(reinterpret_cast<char*>(pcm.samples.data()), length))
                return std::nullopt;
            if constexpr (std::endian::native == std::endian::big)
                for (short& sample : pcm.samples)
                    sample = short(std::uint16_t(sample) << 8 | std::uint16_t(sample) >> 8);
            return pcm;
        }
        at += length + (length & 1);
        if (file.Seek(at) != 0)
            return std::nullopt;
    }
    return std::nullopt;
}

Pcm ReadPcm(const FilePath& fileName) {
    if (std::optional<Pcm> plain = ReadPlainWave(fileName))
        return std::move(*plain);
    SF_INFO info{};
    SNDFILE* file = OpenSoundFile(fileName, &info);
    if (!file)
        throw PlatformError(SndfileReason(Sf().sf_error(nullptr), LastOsError(), fileName));
    struct Closer {
        SNDFILE* file;
        ~Closer() { Sf().sf_close(file); }
    } closer{file};

    if (info.channels != 1 && info.channels != 2)
        throw PlatformError("モノラルでもステレオでもありません ("_sj +
                            std::to_string(info.channels) + " チャンネル)"_sj);
    if (info.samplerate <= 0)
        throw PlatformError("サンプリング周波数が正しくありません"_sj);
    // OpenAL takes the size in an int.
    const sf_count_t maxFrames = INT_MAX / 2 / info.channels;
    if (info.frames < 0 || info.frames > maxFrames)
        throw PlatformError("長すぎて読み込めません"_sj);

    Pcm pcm;
    pcm.channels = info.channels;
    pcm.rate = info.samplerate;
    pcm.samples.resize(std::size_t(info.frames) * std::size_t(info.channels));
    const sf_count_t got = Sf().sf_readf_short(file, pcm.samples.data(), info.frames);
    const int osError = LastOsError();
    if (got < info.frames && Sf().sf_error(file) != SF_ERR_NO_ERROR)
        throw PlatformError(SndfileReason(Sf().sf_error(file), osError, fileName));
    // A file shorter than its header says plays what it holds.
    pcm.samples.resize(std::size_t(got) * std::size_t(info.channels));
    return pcm;
}

} // namespace

// ---- The player ---------------------------------------------------------------------------

TMediaPlayer::TMediaPlayer() = default;

TMediaPlayer::~TMediaPlayer() {
    Close();
}

void TMediaPlayer::Open(const FilePath& fileName) {
    Close();
#ifdef TANGOMASU_SOUND_SERVER
    if (ServerPlays()) {
        Pcm pcm = ReadPcm(fileName);
        // The server's clients show the name in UTF-8, as the file system here spells it.
        sample_ = std::make_unique<soundserver::CueStream>(
            std::move(pcm.samples), pcm.channels, pcm.rate, fileName.Native().filename().string());
        FileName = fileName;
        Error = 0;
        open_ = true;
        return;
    }
#endif
    EnsureOutput();
    Pcm pcm = ReadPcm(fileName);
    if (pcm.channels == 1 && output.directChannels) {
        // A mono source would be panned to the centre at about -4.5 dB; played as the same
        // samples on both sides it sounds at the file's own level, as a wave player does.
        std::vector<short> both(pcm.samples.size() * 2);
        for (std::size_t i = 0; i < pcm.samples.size(); ++i)
            both[2 * i] = both[2 * i + 1] = pcm.samples[i];
        pcm.samples = std::move(both);
        pcm.channels = 2;
    }

    Al().alGetError();
    Al().alGenBuffers(1, &buffer_);
    if (const ALenum error = Al().alGetError(); error != AL_NO_ERROR) {
        buffer_ = 0;
        throw PlatformError("音声バッファーを作れません (OpenAL "_sj + Hex(error) + ")");
    }
    Al().alBufferData(buffer_, pcm.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                      pcm.samples.data(), ALsizei(pcm.samples.size() * sizeof(short)), pcm.rate);
    ALenum error = Al().alGetError();
    if (error == AL_NO_ERROR) {
        Al().alGenSources(1, &source_);
        error = Al().alGetError();
        if (error != AL_NO_ERROR)
            source_ = 0;
    }
    if (error == AL_NO_ERROR) {
        // Heard as it is, whatever the listener: the file's two sides straight to the speakers.
        Al().alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
        Al().alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
        if (output.directChannels)
            Al().alSourcei(source_, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        Al().alSourcei(source_, AL_BUFFER, ALint(buffer_));
        error = Al().alGetError();
    }
    if (error != AL_NO_ERROR) {
        if (source_)
            Al().alDeleteSources(1, &source_);
        Al().alDeleteBuffers(1, &buffer_);
        source_ = buffer_ = 0;
        throw PlatformError("音声を再生する用意ができません (OpenAL "_sj + Hex(error) + ")");
    }
    FileName = fileName;
    Error = 0;
    open_ = true;
}

void TMediaPlayer::Close() {
    if (!open_)
        return;
    open_ = false;
    sample_.reset();
    if (buffer_ && output.context) {
        Al().alDeleteSources(1, &source_);
        Al().alDeleteBuffers(1, &buffer_);
        Al().alGetError();
    }
    source_ = buffer_ = 0;
}

void TMediaPlayer::RequireOpen() const {
    if (!open_)
        throw PlatformError("MCI ﾃﾞﾊﾞｲｽがありません"_sj);
}

void TMediaPlayer::Stop() {
    RequireOpen();
    if (sample_) {
        sample_->Stop();
        Error = 0;
        return;
    }
    Al().alGetError();
    Al().alSourceStop(source_);
    Error = Al().alGetError();
}

void TMediaPlayer::Rewind() {
    RequireOpen();
    if (sample_) {
        // A seek ends the playing, and a play from the server starts at the beginning.
        sample_->Stop();
        return;
    }
    Al().alSourceRewind(source_);
    Al().alGetError();
}

void TMediaPlayer::Play() {
    RequireOpen();
    if (sample_) {
        sample_->Play();
        Error = 0;
        return;
    }
    Al().alGetError();
    Al().alSourcePlay(source_);
    Error = Al().alGetError();
}

bool TMediaPlayer::IsPlaying() const {
    if (!open_ || sample_)
        return false; // the server does not say without a round trip
    ALint state = AL_STOPPED;
    Al().alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

const char* const TMediaPlayer::OpenAlSettingsFile = "tangomasu-openal.conf";

void TMediaPlayer::UseOwnOpenAlSettings() {
    if (std::getenv("ALSOFT_CONF"))
        return;
    const FilePath folder = fileio::ProgramFolder();
    if (folder.empty())
        return;
    // Installed, the file lies with the program's data; in the build folder, beside the
    // program. Its name is this program's own, so no other OpenAL program there reads it.
    for (const FilePath& candidate :
         {folder + TANGOMASU_DATA_FROM_PROGRAM + OpenAlSettingsFile, folder + OpenAlSettingsFile}) {
        if (fileio::KindOf(candidate.Native()) != fileio::Kind::PlainFile)
            continue;
#ifdef _WIN32
        _wputenv_s(L"ALSOFT_CONF", candidate.Native().c_str());
#else
        setenv("ALSOFT_CONF", candidate.Native().c_str(), 0);
#endif
        return;
    }
}

void TMediaPlayer::AvoidSoundServer() {
    output.avoidServer = true;
}

void TMediaPlayer::UseLoopbackDevice(int rate) {
    if (output.device)
        throw std::logic_error("the audio output is already open");
    output.loopbackRate = rate;
}

std::vector<float> TMediaPlayer::RenderLoopback(int frames) {
    if (output.loopbackRate <= 0)
        throw std::logic_error("the loopback device is not in use");
    EnsureOutput();
    using RenderFn = void(ALC_APIENTRY*)(ALCdevice*, ALCvoid*, ALCsizei);
    static const auto render =
        reinterpret_cast<RenderFn>(Al().alcGetProcAddress(output.device, "alcRenderSamplesSOFT"));
    std::vector<float> samples(std::size_t(frames) * 2);
    if (frames > 0)
        render(output.device, samples.data(), frames);
    return samples;
}
