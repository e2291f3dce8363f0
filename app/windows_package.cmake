# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows folder and the zip a Windows player downloads (target windows_zip). Beside the
# program and its files (install.cmake): the DLLs it needs and nothing more, Qt's Windows
# platform and style plugins, the toolkit's Japanese texts, and a qt.conf that makes the folder
# Qt's prefix, so that the program finds all of them however it is started. Qt's own deployment
# tool is not built for this target; the DLLs are read from the imports of the program and of
# the plugins (windows_dlls.cmake), and taken from Qt's prefix and the compiler's runtime.
if(NOT WIN32)
    return()
endif()

install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION bin/platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION bin/styles)

# Where the plugins are found, and the translations, relative to the program's folder.
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/qt.conf
     CONTENT "[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qt.conf DESTINATION bin)

# The toolkit's own texts in Japanese (file dialogs, edit menus): the same file on every
# system, taken from the build machine's Qt translations of the same version.
find_file(TANGOMASU_QTBASE_JA qtbase_ja.qm
          PATHS /usr/share/qt6/translations NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(TANGOMASU_QTBASE_JA)
    install(FILES ${TANGOMASU_QTBASE_JA} DESTINATION bin/translations)
else()
    message(WARNING "qtbase_ja.qm not found (Debian: qt6-translations-l10n): the Windows "
                    "folder has the toolkit's texts in English")
endif()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION bin RENAME LICENSE.txt)

# The libraries shipped beside the program, their licences and where their sources are: a
# list of them and the licence texts, taken from the build machine (Debian's common licences,
# and the copyright files of the MinGW-w64 runtime's packages).
pkg_check_modules(TANGOMASU_OPENAL_PC QUIET openal)
set(licences /usr/share/common-licenses)
set(runtime_copyright /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright)
set(mingw_copyright /usr/share/doc/mingw-w64-common/copyright)
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/THIRD-PARTY.txt CONTENT
"Tangomasu ${PROJECT_VERSION} for Windows is free software under the GNU General Public
License, version 3 or later (LICENSE.txt). Beside it are these libraries, each under its own
licence (the texts are in the folder licences):

Qt ${Qt6_VERSION} (Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll, platforms, styles, translations)
    GNU Lesser General Public License 3: licences/LGPL-3.txt, licences/GPL-3.txt
OpenAL Soft ${TANGOMASU_OPENAL_PC_VERSION} (OpenAL32.dll)
    GNU Library General Public License 2 or later: licences/LGPL-2.txt
libsndfile ${SNDFILE_VERSION} (libsndfile.dll)
    GNU Lesser General Public License 2.1 or later: licences/LGPL-2.1.txt
GCC's runtime (libstdc++-6.dll, libgcc_s_seh-1.dll)
    GNU General Public License 3 with the GCC Runtime Library Exception: licences/gcc-runtime.txt
MinGW-w64's winpthreads (libwinpthread-1.dll)
    MIT and ZPL licences: licences/mingw-w64.txt

Every library was built from the source packages of Debian's archive (qtbase and libsndfile
of Debian 12, OpenAL Soft's upstream tarball of Debian 13) by tools/windows-deps.sh in
Tangomasu's own source, which holds the one change made to them (Qt's per-thread PCRE2 JIT
stack); GCC's runtime and winpthreads are Debian 12's packages gcc-mingw-w64-x86-64-posix-runtime
and mingw-w64-x86-64-dev. The sources are in Debian's archive under those names.
")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/THIRD-PARTY.txt DESTINATION bin)
foreach(licence LGPL-3 GPL-3 LGPL-2 LGPL-2.1)
    install(FILES ${licences}/${licence} DESTINATION bin/licences RENAME ${licence}.txt)
endforeach()
install(FILES ${runtime_copyright} DESTINATION bin/licences RENAME gcc-runtime.txt)
install(FILES ${mingw_copyright} DESTINATION bin/licences RENAME mingw-w64.txt)

# The folders the DLLs come from: Qt's prefix (with OpenAL Soft and libsndfile) and the
# compiler's runtime.
get_target_property(qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(dll_dirs ${qt_core} DIRECTORY)
foreach(runtime libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                    OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(runtime_dir ${runtime_path} DIRECTORY)
    list(APPEND dll_dirs ${runtime_dir})
endforeach()
install(CODE "
    set(TANGOMASU_OBJDUMP \"${CMAKE_OBJDUMP}\")
    set(TANGOMASU_STRIP \"${CMAKE_STRIP}\")
    set(TANGOMASU_DLL_DIRS \"${dll_dirs}\")
    set(TANGOMASU_DLL_DESTINATION \"\${CMAKE_INSTALL_PREFIX}/bin\")
    set(TANGOMASU_DLL_USERS \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/$<TARGET_FILE_NAME:Tangomasu3>\"
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/platforms/$<TARGET_FILE_NAME:Qt6::QWindowsIntegrationPlugin>\"
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/styles/$<TARGET_FILE_NAME:Qt6::QWindowsVistaStylePlugin>\")
")
install(SCRIPT windows_dlls.cmake)

# The zip: the installed bin/ folder under the release's name, made afresh each time.
set(release Tangomasu-${PROJECT_VERSION}-win64)
set(stage ${PROJECT_BINARY_DIR}/windows-stage)
add_custom_target(windows_zip
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${PROJECT_BINARY_DIR}/${release}.zip
    COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${stage} --strip
    COMMAND ${CMAKE_COMMAND} -E rename ${stage}/bin ${stage}/${release}
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage}
            ${CMAKE_COMMAND} -E tar cf ${PROJECT_BINARY_DIR}/${release}.zip --format=zip ${release}
    COMMENT "Packing ${release}.zip"
    VERBATIM)
add_dependencies(windows_zip Tangomasu3 tangomasu_sounds tangomasu_samples)
