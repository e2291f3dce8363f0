# SPDX-License-Identifier: GPL-3.0-or-later
# Where an installed copy keeps its files. Needs TANGOMASU_SOUNDS and TANGOMASU_SAMPLES.
#
# The game opens its five sounds from the current directory, and its open dialog starts there.
# On Windows the program, its sounds and the sample lists lie in one folder, where Explorer
# starts it. On Linux each kind of file goes where the system keeps it: the program in bin/,
# its data in share/tangomasu/. The menu entry and the lower-case `tangomasu` launcher start the
# game in share/tangomasu/, so the sounds are found and the open dialog shows the sample lists;
# Tangomasu3 itself still takes its sounds from wherever it is started.
if(NOT UNIX OR APPLE)
    install(TARGETS Tangomasu3 RUNTIME DESTINATION bin)
    install(FILES ${TANGOMASU_SOUNDS} ${TANGOMASU_SAMPLES} DESTINATION bin)
    return()
endif()

include(GNUInstallDirs)
set(TANGOMASU_DATA_DIR ${CMAKE_INSTALL_DATADIR}/tangomasu)

install(TARGETS Tangomasu3 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TANGOMASU_SOUNDS} ${TANGOMASU_SAMPLES} DESTINATION ${TANGOMASU_DATA_DIR})

# The launcher, the menu entry and the manual page name folders by their full paths, which are known only once
# the install prefix is (cmake --install --prefix may change it), hence written at install time.
set(installed ${CMAKE_CURRENT_BINARY_DIR}/installed)
install(CODE "
    set(TANGOMASU_FULL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    set(TANGOMASU_FULL_DATADIR \"${TANGOMASU_DATA_DIR}\")
    foreach(dir TANGOMASU_FULL_BINDIR TANGOMASU_FULL_DATADIR)
        if(NOT IS_ABSOLUTE \"\${\${dir}}\")
            set(\${dir} \"\${CMAKE_INSTALL_PREFIX}/\${\${dir}}\")
        endif()
    endforeach()
    configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/tangomasu.in\" \"${installed}/tangomasu\" @ONLY)
    configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/tangomasu.desktop.in\"
                   \"${installed}/tangomasu.desktop\" @ONLY)
    configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/tangomasu.6.in\" \"${installed}/tangomasu.6\" @ONLY)
")
install(PROGRAMS ${installed}/tangomasu DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${installed}/tangomasu.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/tangomasu.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# One manual page for both names: Tangomasu3 is a link to it.
install(FILES ${installed}/tangomasu.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(CODE "
    set(man6 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man6\")
    if(IS_ABSOLUTE \"${CMAKE_INSTALL_MANDIR}\")
        set(man6 \"\$ENV{DESTDIR}${CMAKE_INSTALL_MANDIR}/man6\")
    endif()
    message(STATUS \"Installing: \${man6}/Tangomasu3.6\")
    file(CREATE_LINK tangomasu.6 \"\${man6}/Tangomasu3.6\" SYMBOLIC)
")

# The icon in the hicolor theme, as SVG and as PNG renders for desktops that want fixed sizes.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/art/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME tangomasu.svg)

# The PNGs are drawn at build time from the same SVG, with the renderer the program uses.
if(NOT TARGET render_icon) # the window icon's renders may have defined it already
    add_executable(render_icon ${PROJECT_SOURCE_DIR}/tools/render_icon.cpp)
    target_link_libraries(render_icon PRIVATE Qt6::Gui Qt6::Svg)
endif()

set(TANGOMASU_ICON_PNGS)
foreach(size 16 32 48 64 128 256)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/tangomasu.png)
    add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                $<TARGET_FILE:render_icon> ${CMAKE_CURRENT_SOURCE_DIR}/art/icon.svg ${png} ${size}
        DEPENDS render_icon ${CMAKE_CURRENT_SOURCE_DIR}/art/icon.svg
        COMMENT "Rendering the ${size}x${size} icon"
        VERBATIM)
    list(APPEND TANGOMASU_ICON_PNGS ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(tangomasu_icons ALL DEPENDS ${TANGOMASU_ICON_PNGS})
