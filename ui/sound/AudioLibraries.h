// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// OpenAL Soft and libsndfile, reached through tables of their functions. On Linux they are
// loaded at their first use, not at start: where the desktop's sound server plays the cues and
// the sounds are plain wave files (read by the player itself), neither is ever needed, and the
// two with what libsndfile brings (FLAC, Vorbis, Opus, MP3...) are nine libraries the program
// would otherwise map and relocate before its first paint. On Windows they are linked as usual
// and the tables hold the linked functions.

#include <AL/al.h>
#include <AL/alc.h>
#ifdef _WIN32
#define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1
#endif
#include <sndfile.h>

#define TANGOMASU_OPENAL_FUNCTIONS(X)                                                              \
    X(alBufferData)                                                                                \
    X(alDeleteBuffers)                                                                             \
    X(alDeleteSources)                                                                             \
    X(alGenBuffers)                                                                                \
    X(alGenSources)                                                                                \
    X(alGetError)                                                                                  \
    X(alGetSourcei)                                                                                \
    X(alIsExtensionPresent)                                                                        \
    X(alSource3f)                                                                                  \
    X(alSourcePlay)                                                                                \
    X(alSourceRewind)                                                                              \
    X(alSourceStop)                                                                                \
    X(alSourcei)                                                                                   \
    X(alcCloseDevice)                                                                              \
    X(alcCreateContext)                                                                            \
    X(alcDestroyContext)                                                                           \
    X(alcGetProcAddress)                                                                           \
    X(alcGetString)                                                                                \
    X(alcIsExtensionPresent)                                                                       \
    X(alcMakeContextCurrent)                                                                       \
    X(alcOpenDevice)

#ifdef _WIN32
#define TANGOMASU_SNDFILE_WIDE(X) X(sf_wchar_open)
#else
#define TANGOMASU_SNDFILE_WIDE(X)
#endif
#define TANGOMASU_SNDFILE_FUNCTIONS(X)                                                             \
    X(sf_close)                                                                                    \
    X(sf_error)                                                                                    \
    X(sf_open)                                                                                     \
    X(sf_readf_short)                                                                              \
    TANGOMASU_SNDFILE_WIDE(X)

namespace audiolibs {

#define TANGOMASU_MEMBER(name) decltype(&::name) name;
struct OpenAl {
    TANGOMASU_OPENAL_FUNCTIONS(TANGOMASU_MEMBER)
};
struct Sndfile {
    TANGOMASU_SNDFILE_FUNCTIONS(TANGOMASU_MEMBER)
};
#undef TANGOMASU_MEMBER

// The library's functions, loaded at the first call; null when it cannot be loaded (the
// library is missing or lacks a function). Safe on any thread.
const OpenAl* LoadOpenAl();
const Sndfile* LoadSndfile();

// True once the library has been loaded (for tests of what a start loads).
bool OpenAlLoaded();
bool SndfileLoaded();

} // namespace audiolibs
