# Desktop integration on Linux and other freedesktop systems: a menu entry and the icon in
# the hicolor theme, as SVG and as PNG renders for desktops that want fixed sizes.
if(UNIX AND NOT APPLE)
    include(GNUInstallDirs)

    # The game opens its sounds from the current directory and they are installed beside the
    # program, so the menu entry starts it there. The folder is known only once the install
    # prefix is (cmake --install --prefix may change it), hence written at install time.
    set(desktop_entry ${CMAKE_CURRENT_BINARY_DIR}/desktop/tangomasu.desktop)
    install(CODE "
        file(READ \"${CMAKE_CURRENT_SOURCE_DIR}/tangomasu.desktop\" entry)
        string(APPEND entry \"Path=\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\\n\")
        file(WRITE \"${desktop_entry}\" \"\${entry}\")
    ")
    install(FILES ${desktop_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/art/icon.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            RENAME tangomasu.svg)

    # The PNGs are drawn at build time from the same SVG, with the renderer the program uses.
    add_executable(render_icon ${PROJECT_SOURCE_DIR}/tools/render_icon.cpp)
    target_link_libraries(render_icon PRIVATE Qt6::Gui Qt6::Svg)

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
endif()
