#include "platform/MediaPlayer.h"

#include "platform/Cp932.h"
#include "platform/IoError.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryFile>
#include <QtGlobal>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#define NOMINMAX
#include <windows.h>
#define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1
#endif
#include <sndfile.h>

namespace {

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
};
Output output = {nullptr, nullptr, 0, false, false};

void CloseOutputAtExit() {
    if (!output.device)
        return;
    alcMakeContextCurrent(nullptr);
    if (output.context)
        alcDestroyContext(output.context);
    alcCloseDevice(output.device);
    output.context = nullptr;
    output.device = nullptr;
}

// OpenAL Soft's default mixing periods delay every sound by about 45 ms, which is noticeable
// on a chime that answers a key press. Periods of 512 frames bring that down: three of them
// give about half the delay. Two would save another 10 ms, but then the mixer runs so close to
// the sound server that under a moderate load (a build running beside the game) it misses
// its turn now and then, and a few milliseconds of the cue come out as silence: a click.
// The library reads its configuration once, at its first call, from the file named by
// ALSOFT_CONF (after the system and user files, overriding only the keys it sets). Rather
// than ship a file that must be found beside the program, the program writes these two keys
// to a temporary file for that first call and removes the file and the variable straight
// after, so nothing is left behind and no child process is affected; a user who sets
// ALSOFT_CONF gets exactly their own configuration.
class OwnConfigForFirstCall {
public:
    OwnConfigForFirstCall() {
        if (qEnvironmentVariableIsSet("ALSOFT_CONF") || !file_.open())
            return;
        file_.write("# Tangomasu: short mixing periods for a prompt cue\n"
                    "[general]\n"
                    "period_size = 512\n"
                    "periods = 3\n");
        file_.close();
        active_ = qputenv("ALSOFT_CONF", QFile::encodeName(file_.fileName()));
    }
    ~OwnConfigForFirstCall() {
        if (active_)
            qunsetenv("ALSOFT_CONF");
    }
    OwnConfigForFirstCall(const OwnConfigForFirstCall&) = delete;
    OwnConfigForFirstCall& operator=(const OwnConfigForFirstCall&) = delete;

private:
    QTemporaryFile file_{QDir::tempPath() + "/tangomasu-openal-XXXXXX.conf"}; // removed with this
    bool active_ = false;
};

Bytes DefaultDeviceName() {
    const ALCchar* name = nullptr;
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT"))
        name = alcGetString(nullptr, ALC_DEFAULT_ALL_DEVICES_SPECIFIER);
    if (!name || !*name)
        name = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    if (!name || !*name)
        return "既定の出力装置"_sj;
    return "\""_sj + DeviceName(name) + "\"";
}

ALCdevice* OpenLoopback(int rate, const ALCint** attributes) {
    using OpenFn = ALCdevice*(ALC_APIENTRY*)(const ALCchar*);
    using SupportedFn = ALCboolean(ALC_APIENTRY*)(ALCdevice*, ALCsizei, ALCenum, ALCenum);
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        throw NoAudioDevice("OpenAL のループバック装置がありません"_sj);
    auto open = reinterpret_cast<OpenFn>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported =
        reinterpret_cast<SupportedFn>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    ALCdevice* device = open ? open(nullptr) : nullptr;
    if (!device || !supported || !supported(device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        if (device)
            alcCloseDevice(device);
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
    OwnConfigForFirstCall config;
    const ALCint* attributes = nullptr;
    ALCdevice* device = nullptr;
    if (output.loopbackRate > 0) {
        device = OpenLoopback(output.loopbackRate, &attributes);
    } else {
        device = alcOpenDevice(nullptr);
        // With no sound server the library's own error code says nothing useful.
        if (!device)
            throw NoAudioDevice(DefaultDeviceName() + " を開けません"_sj);
    }
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context)
            alcDestroyContext(context);
        const ALCchar* name = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
        const Bytes shown = name && *name ? "\"" + DeviceName(name) + "\"" : "既定の出力装置"_sj;
        alcCloseDevice(device);
        throw NoAudioDevice(shown + " で音を鳴らせません"_sj);
    }
    output.device = device;
    output.context = context;
    output.directChannels = alIsExtensionPresent("AL_SOFT_direct_channels");
    if (!output.exitHandlerSet) {
        std::atexit(CloseOutputAtExit);
        output.exitHandlerSet = true;
    }
}

// ---- Reading a file -----------------------------------------------------------------------

SNDFILE* OpenSoundFile(const FilePath& fileName, SF_INFO* info) {
#ifdef _WIN32
    // The wide-character open takes any name the system has.
    return sf_wchar_open(fileName.Native().c_str(), SFM_READ, info);
#else
    return sf_open(fileName.Native().c_str(), SFM_READ, info);
#endif
}

struct Pcm {
    std::vector<short> samples; // interleaved
    int channels = 0;
    int rate = 0;
};

Pcm ReadPcm(const FilePath& fileName) {
    SF_INFO info{};
    SNDFILE* file = OpenSoundFile(fileName, &info);
    if (!file)
        throw PlatformError(SndfileReason(sf_error(nullptr), LastOsError(), fileName));
    struct Closer {
        SNDFILE* file;
        ~Closer() { sf_close(file); }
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
    const sf_count_t got = sf_readf_short(file, pcm.samples.data(), info.frames);
    const int osError = LastOsError();
    if (got < info.frames && sf_error(file) != SF_ERR_NO_ERROR)
        throw PlatformError(SndfileReason(sf_error(file), osError, fileName));
    // A file shorter than its header says plays what it holds.
    pcm.samples.resize(std::size_t(got) * std::size_t(info.channels));
    return pcm;
}

} // namespace

// ---- The player ---------------------------------------------------------------------------

TMediaPlayer::~TMediaPlayer() {
    Close();
}

void TMediaPlayer::Open(const FilePath& fileName) {
    Close();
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

    alGetError();
    alGenBuffers(1, &buffer_);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        buffer_ = 0;
        throw PlatformError("音声バッファーを作れません (OpenAL "_sj + Hex(error) + ")");
    }
    alBufferData(buffer_, pcm.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                 pcm.samples.data(), ALsizei(pcm.samples.size() * sizeof(short)), pcm.rate);
    ALenum error = alGetError();
    if (error == AL_NO_ERROR) {
        alGenSources(1, &source_);
        error = alGetError();
        if (error != AL_NO_ERROR)
            source_ = 0;
    }
    if (error == AL_NO_ERROR) {
        // Heard as it is, whatever the listener: the file's two sides straight to the speakers.
        alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
        if (output.directChannels)
            alSourcei(source_, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        alSourcei(source_, AL_BUFFER, ALint(buffer_));
        error = alGetError();
    }
    if (error != AL_NO_ERROR) {
        if (source_)
            alDeleteSources(1, &source_);
        alDeleteBuffers(1, &buffer_);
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
    if (output.context) {
        alDeleteSources(1, &source_);
        alDeleteBuffers(1, &buffer_);
        alGetError();
    }
    source_ = buffer_ = 0;
}

void TMediaPlayer::RequireOpen() const {
    if (!open_)
        throw PlatformError("MCI ﾃﾞﾊﾞｲｽがありません"_sj);
}

void TMediaPlayer::Stop() {
    RequireOpen();
    alGetError();
    alSourceStop(source_);
    Error = alGetError();
}

void TMediaPlayer::Rewind() {
    RequireOpen();
    alSourceRewind(source_);
    alGetError();
}

void TMediaPlayer::Play() {
    RequireOpen();
    alGetError();
    alSourcePlay(source_);
    Error = alGetError();
}

bool TMediaPlayer::IsPlaying() const {
    if (!open_)
        return false;
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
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
        reinterpret_cast<RenderFn>(alcGetProcAddress(output.device, "alcRenderSamplesSOFT"));
    std::vector<float> samples(std::size_t(frames) * 2);
    if (frames > 0)
        render(output.device, samples.data(), frames);
    return samples;
}
