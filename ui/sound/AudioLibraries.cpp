// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sound/AudioLibraries.h"

#include <atomic>
#include <mutex>

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace audiolibs {

namespace {

std::atomic<bool> openAlLoaded{false}, sndfileLoaded{false};

#ifdef _WIN32
#define TANGOMASU_LINKED(name) table.name = &::name;
template <class Table> bool Fill(Table& table, const char*);
template <> bool Fill(OpenAl& table, const char*) {
    TANGOMASU_OPENAL_FUNCTIONS(TANGOMASU_LINKED)
    return true;
}
template <> bool Fill(Sndfile& table, const char*) {
    TANGOMASU_SNDFILE_FUNCTIONS(TANGOMASU_LINKED)
    return true;
}
#undef TANGOMASU_LINKED
#else
// Local to the program, so that its names never stand in for another library's; kept loaded
// until the process ends, as a device opened through it is.
void* OpenLibrary(const char* file) {
    return dlopen(file, RTLD_NOW | RTLD_LOCAL);
}
#define TANGOMASU_LOOKED_UP(name)                                                                  \
    table.name = reinterpret_cast<decltype(table.name)>(dlsym(library, #name));                    \
    complete = complete && table.name != nullptr;
template <class Table> bool Fill(Table& table, const char* file);
template <> bool Fill(OpenAl& table, const char* file) {
    void* library = OpenLibrary(file);
    bool complete = library != nullptr;
    if (library) {
        TANGOMASU_OPENAL_FUNCTIONS(TANGOMASU_LOOKED_UP)
    }
    return complete;
}
template <> bool Fill(Sndfile& table, const char* file) {
    void* library = OpenLibrary(file);
    bool complete = library != nullptr;
    if (library) {
        TANGOMASU_SNDFILE_FUNCTIONS(TANGOMASU_LOOKED_UP)
    }
    return complete;
}
#undef TANGOMASU_LOOKED_UP
#endif

template <class Table>
const Table* Load(std::once_flag& once, bool& complete, Table& table, const char* file,
                  std::atomic<bool>& loaded) {
    std::call_once(once, [&] {
        complete = Fill(table, file);
        loaded = complete;
    });
    return complete ? &table : nullptr;
}

} // namespace

const OpenAl* LoadOpenAl() {
    static std::once_flag once;
    static bool complete = false;
    static OpenAl table{};
    return Load(once, complete, table, "libopenal.so.1", openAlLoaded);
}

const Sndfile* LoadSndfile() {
    static std::once_flag once;
    static bool complete = false;
    static Sndfile table{};
    return Load(once, complete, table, "libsndfile.so.1", sndfileLoaded);
}

bool OpenAlLoaded() {
    return openAlLoaded;
}
bool SndfileLoaded() {
    return sndfileLoaded;
}

} // namespace audiolibs
