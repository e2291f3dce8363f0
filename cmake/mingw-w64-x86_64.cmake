# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for 64-bit Windows with Debian's MinGW-w64 compiler (g++-mingw-w64-x86-64).
# The programs it makes run under Wine: ctest starts each test through wine64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TANGOMASU_MINGW_PREFIX x86_64-w64-mingw32)
# The POSIX thread model, which GoogleTest's std::mutex and std::thread need.
find_program(CMAKE_C_COMPILER NAMES ${TANGOMASU_MINGW_PREFIX}-gcc-posix ${TANGOMASU_MINGW_PREFIX}-gcc)
find_program(CMAKE_CXX_COMPILER NAMES ${TANGOMASU_MINGW_PREFIX}-g++-posix ${TANGOMASU_MINGW_PREFIX}-g++)
find_program(CMAKE_RC_COMPILER NAMES ${TANGOMASU_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TANGOMASU_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The whole game: Qt, OpenAL Soft and libsndfile for Windows live in the prefix that
# tools/windows-deps.sh builds, named here with -DTANGOMASU_WINDOWS_DEPS=<prefix>. Only that
# prefix's pkg-config files are read, never the host's; the cross-built Qt takes its moc, rcc
# and uic from the host's Qt of the same version.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TANGOMASU_WINDOWS_DEPS)
if(TANGOMASU_WINDOWS_DEPS)
    list(APPEND CMAKE_FIND_ROOT_PATH ${TANGOMASU_WINDOWS_DEPS})
    set(ENV{PKG_CONFIG_LIBDIR} ${TANGOMASU_WINDOWS_DEPS}/lib/pkgconfig)
    set(QT_HOST_PATH /usr CACHE PATH "The host's Qt, whose tools the cross build runs")
    set(Qt6HostInfo_DIR /usr/lib/x86_64-linux-gnu/cmake/Qt6HostInfo CACHE PATH
        "The host Qt's CMake information")
endif()

find_program(TANGOMASU_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(TANGOMASU_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TANGOMASU_WINE})
endif()
