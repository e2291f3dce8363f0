# SPDX-License-Identifier: GPL-3.0-or-later
# The window icon as ready bitmaps, drawn at build time from the SVG with the same renderer the
# program would use: setting an SVG icon makes the toolkit render it during the first show(),
# about 7 ms on the way to the first paint. They are raw pixels, stored uncompressed, so that the
# program takes them straight from its own image without decoding a PNG (zlib, libpng) either. Needs the render_icon tool (defined here unless the
# install rules already did).
if(NOT TARGET render_icon)
    add_executable(render_icon ${PROJECT_SOURCE_DIR}/tools/render_icon.cpp)
    target_link_libraries(render_icon PRIVATE Qt6::Gui Qt6::Svg)
endif()

if(CMAKE_CROSSCOMPILING)
    # The tool cannot run on the build machine: the program falls back to the SVG.
    target_compile_definitions(tangomasu_ui PRIVATE TANGOMASU_WINDOW_ICON_SVG)
    return()
endif()

set(TANGOMASU_WINDOW_ICONS)
foreach(size 16 24 32 48 64)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/window-icon/icon-${size}.argb)
    add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/window-icon
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                $<TARGET_FILE:render_icon> ${CMAKE_CURRENT_SOURCE_DIR}/art/icon.svg ${png} ${size}
        DEPENDS render_icon ${CMAKE_CURRENT_SOURCE_DIR}/art/icon.svg
        COMMENT "Rendering the ${size}x${size} window icon"
        VERBATIM)
    set_source_files_properties(${png} PROPERTIES QT_RESOURCE_ALIAS icon-${size}.argb)
    list(APPEND TANGOMASU_WINDOW_ICONS ${png})
endforeach()
qt_add_resources(tangomasu_ui "window_icon" PREFIX "/window-icon" OPTIONS --no-compress
                 FILES ${TANGOMASU_WINDOW_ICONS})

# The title picture, the first thing the idle screen shows, likewise ready at 1x and 2x: drawn
# as the windows draw pictures, so that the program shows the same pixels without rendering.
set(TANGOMASU_READY_PICTURES)
foreach(scale 1 2)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/ready/title@${scale}x.argb)
    add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/ready
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                $<TARGET_FILE:render_icon> --picture ${scale}
                ${CMAKE_CURRENT_SOURCE_DIR}/art/title.svg ${png} 480 360
        DEPENDS render_icon ${CMAKE_CURRENT_SOURCE_DIR}/art/title.svg
        COMMENT "Rendering the title picture at ${scale}x"
        VERBATIM)
    set_source_files_properties(${png} PROPERTIES QT_RESOURCE_ALIAS title@${scale}x.argb)
    list(APPEND TANGOMASU_READY_PICTURES ${png})
endforeach()
qt_add_resources(tangomasu_ui "ready_pictures" PREFIX "/ready" OPTIONS --no-compress
                 FILES ${TANGOMASU_READY_PICTURES})
