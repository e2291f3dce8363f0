# SPDX-License-Identifier: GPL-3.0-or-later
# Install-time script of the Windows folder (windows_package.cmake): copies beside the program
# exactly the DLLs that it and its plugins import, directly or through one another, read from
# their import tables with objdump -p. Windows looks DLL names up without regard to case, so
# they are matched so here too, on a case-sensitive file system. A name found in none of
# TANGOMASU_DLL_DIRS is one of Windows' own and is listed, not shipped. Copies are stripped of
# debugging symbols, as are the plugins (MinGW's runtime DLLs come with them: 24 MB for
# libstdc++ alone).
#
# Set before: TANGOMASU_OBJDUMP, TANGOMASU_STRIP, TANGOMASU_DLL_DIRS, TANGOMASU_DLL_USERS
# (the program and the plugins as installed, full paths), TANGOMASU_DLL_DESTINATION.

cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

# Every DLL of the folders, by its name in lower case.
set(known)
foreach(dir IN LISTS TANGOMASU_DLL_DIRS)
    file(GLOB dlls LIST_DIRECTORIES false "${dir}/*.dll" "${dir}/*.DLL")
    foreach(dll IN LISTS dlls)
        get_filename_component(name "${dll}" NAME)
        string(TOLOWER "${name}" key)
        if(NOT DEFINED "dll_${key}")
            set("dll_${key}" "${dll}")
            list(APPEND known "${key}")
        endif()
    endforeach()
endforeach()

set(queue ${TANGOMASU_DLL_USERS})
set(shipped)
set(system)
set(seen)
while(queue)
    list(POP_FRONT queue file)
    execute_process(COMMAND "${TANGOMASU_OBJDUMP}" -p "${file}" OUTPUT_VARIABLE imports
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "objdump cannot read ${file}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" names "${imports}")
    foreach(line IN LISTS names)
        string(REGEX REPLACE "^DLL Name: " "" name "${line}")
        string(STRIP "${name}" name)
        string(TOLOWER "${name}" key)
        if(key IN_LIST seen)
            continue()
        endif()
        list(APPEND seen "${key}")
        if(DEFINED "dll_${key}")
            list(APPEND shipped "${dll_${key}}")
            list(APPEND queue "${dll_${key}}")
        else()
            list(APPEND system "${name}")
        endif()
    endforeach()
endwhile()

list(SORT system CASE INSENSITIVE)
string(REPLACE ";" " " system_text "${system}")
message(STATUS "Windows' own DLLs, not shipped: ${system_text}")
set(stripped ${TANGOMASU_DLL_USERS})
foreach(dll IN LISTS shipped)
    get_filename_component(name "${dll}" NAME)
    set(copy "$ENV{DESTDIR}${TANGOMASU_DLL_DESTINATION}/${name}")
    message(STATUS "Installing: ${copy}")
    file(COPY_FILE "${dll}" "${copy}")
    list(APPEND stripped "${copy}")
endforeach()
foreach(file IN LISTS stripped)
    execute_process(COMMAND "${TANGOMASU_STRIP}" --strip-debug "${file}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot strip ${file}")
    endif()
endforeach()

cmake_policy(POP)
