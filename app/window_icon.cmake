# SPDX-License-Identifier: GPL-3.0-or-later
# The window icon as ready bitmaps, drawn at build time from the SVG with the same renderer the
# program would use: setting an SVG icon makes the toolkit render it during the first show(),
# about 7 ms on the way to the first paint. They are raw pixels, stored uncompressed, so that the
# program takes them straight from its own image without decoding a PNG (zlib, libpng) either.
# Drawn by the render_icon tool: built here, or in a cross build for the build machine beside
# this build (tools/host), since the target's own programs cannot run here.
if(CMAKE_CROSSCOMPILING)
    include(ExternalProject)
    set(host_tools ${CMAKE_CURRENT_BINARY_DIR}/host-tools)
    ExternalProject_Add(host_render_icon
        SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/host
        BINARY_DIR ${host_tools}
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
        INSTALL_COMMAND ""
        BUILD_BYPRODUCTS ${host_tools}/render_icon)
    set(render_icon ${host_tools}/render_icon)
    set(render_icon_target host_render_icon)
else()
    if(NOT TARGET render_icon) # the install rules may have defined it already
        add_executable(render_icon ${PROJECT_SOURCE_DIR}/tools/render_icon.cpp)
        target_link_libraries(render_icon PRIVATE Qt6::Gui Qt6::Svg)
    endif()
    set(render_icon $<TARGET_FILE:render_icon>)
    set(render_icon_target render_icon)
endif()

# Draws art/<svg> into <bitmap> (raw pixels when it is named *.argb): `render_icon [--picture SCALE]
# ... WIDTH [HEIGHT]` (the arguments after the output file).
function(tangomasu_render svg bitmap comment)
    cmake_parse_arguments(PARSE_ARGV 3 render "" "PICTURE" "")
    set(picture)
    if(DEFINED render_PICTURE)
        set(picture --picture ${render_PICTURE})
    endif()
    get_filename_component(folder ${bitmap} DIRECTORY)
    add_custom_command(
        OUTPUT ${bitmap}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                ${render_icon} ${picture} ${CMAKE_CURRENT_SOURCE_DIR}/art/${svg} ${bitmap}
                ${render_UNPARSED_ARGUMENTS}
        DEPENDS ${render_icon_target} ${CMAKE_CURRENT_SOURCE_DIR}/art/${svg}
        COMMENT "Rendering ${comment}"
        VERBATIM)
endfunction()

set(TANGOMASU_WINDOW_ICONS)
foreach(size 16 24 32 48 64)
    set(bitmap ${CMAKE_CURRENT_BINARY_DIR}/window-icon/icon-${size}.argb)
    tangomasu_render(icon.svg ${bitmap} "the ${size}x${size} window icon" ${size})
    set_source_files_properties(${bitmap} PROPERTIES QT_RESOURCE_ALIAS icon-${size}.argb)
    list(APPEND TANGOMASU_WINDOW_ICONS ${bitmap})
endforeach()
qt_add_resources(tangomasu_ui "window_icon" PREFIX "/window-icon" OPTIONS --no-compress
                 FILES ${TANGOMASU_WINDOW_ICONS})

# The title picture, the first thing the idle screen shows, likewise ready at 1x and 2x: drawn
# as the windows draw pictures, so that the program shows the same pixels without rendering.
# Without Qt's SVG module at run time (TANGOMASU_SVG off) every picture and glyph comes so.
set(ready_pictures title:480:360)
set(ready_glyphs)
if(NOT TANGOMASU_SVG)
    list(APPEND ready_pictures background:640:430 banner:357:50)
    file(GLOB ready_glyphs CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/art
         ${CMAKE_CURRENT_SOURCE_DIR}/art/glyph-*.svg)
endif()
set(TANGOMASU_READY_PICTURES)
foreach(scale 1 2)
    foreach(picture IN LISTS ready_pictures)
        string(REPLACE ":" ";" picture ${picture})
        list(GET picture 0 name)
        list(GET picture 1 width)
        list(GET picture 2 height)
        set(bitmap ${CMAKE_CURRENT_BINARY_DIR}/ready/${name}@${scale}x.argb)
        tangomasu_render(${name}.svg ${bitmap} "the ${name} picture at ${scale}x" ${width} ${height}
                         PICTURE ${scale})
        set_source_files_properties(${bitmap} PROPERTIES QT_RESOURCE_ALIAS ${name}@${scale}x.argb)
        list(APPEND TANGOMASU_READY_PICTURES ${bitmap})
    endforeach()
    # The glyphs as an icon draws them (smoothed), 16 pixels square at 1x.
    foreach(glyph IN LISTS ready_glyphs)
        get_filename_component(name ${glyph} NAME_WE)
        math(EXPR size "16 * ${scale}")
        set(bitmap ${CMAKE_CURRENT_BINARY_DIR}/ready/${name}@${scale}x.argb)
        tangomasu_render(${glyph} ${bitmap} "the ${name} glyph at ${scale}x" ${size})
        set_source_files_properties(${bitmap} PROPERTIES QT_RESOURCE_ALIAS ${name}@${scale}x.argb)
        list(APPEND TANGOMASU_READY_PICTURES ${bitmap})
    endforeach()
endforeach()
qt_add_resources(tangomasu_ui "ready_pictures" PREFIX "/ready" OPTIONS --no-compress
                 FILES ${TANGOMASU_READY_PICTURES})
