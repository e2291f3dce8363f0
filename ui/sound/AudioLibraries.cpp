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

// Fills the table from the library (on Windows, from the functions linked in); false when one
// is missing.
#ifdef _WIN32
#define TANGOMASU_TAKE(name) table.name = &::name;
void* OpenLibrary(const char*) {
    return nullptr;
}
#else
#define TANGOMASU_TAKE(name)                                                                       \
    table.name = reinterpret_cast<decltype(table.name)>(dlsym(library, #name));                    \
    complete = complete && table.name != nullptr;
// Local to the program, so that its names never stand in for another library's; kept loaded
// until the process ends, as a device opened through it is.
void* OpenLibrary(const char* file) {
    return dlopen(file, RTLD_NOW | RTLD_LOCAL);
}
#endif
bool Fill(OpenAl& table, [[maybe_unused]] void* library, bool complete) {
    TANGOMASU_OPENAL_FUNCTIONS(TANGOMASU_TAKE)
    return complete;
}
bool Fill(Sndfile& table, [[maybe_unused]] void* library, bool complete) {
    TANGOMASU_SNDFILE_FUNCTIONS(TANGOMASU_TAKE)
    return complete;
}
#undef TANGOMASU_TAKE

template <class Table>
const Table* Load(std::once_flag& once, bool& complete, Table& table, const char* file,
                  std::atomic<bool>& loaded) {
    std::call_once(once, [&] {
        void* library = OpenLibrary(file);
#ifdef _WIN32
        complete = Fill(table, library, true);
#else
        complete = library && Fill(table, library, true);
#endif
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
