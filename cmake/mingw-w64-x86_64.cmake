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

find_program(TANGOMASU_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(TANGOMASU_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TANGOMASU_WINE})
endif()
