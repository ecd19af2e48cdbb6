# Runs at install time: installs the image library's public headers with their folders below
# <prefix>/include/quor105 (see Quor105PublicHeaders.cmake). The set is read from the sources
# at each install, so it follows the headers' includes without a new configure.
#
# The installed copies reach each other by paths relative to themselves: a header of
# core/model includes "../status/status.h" where its source says "core/status/status.h".
# The compiler looks for a quoted include beside the including file first, so a program's
# own folder of the same name (core/status/status.h found through -I.) cannot take the
# library's place. The sources keep their paths from the library's folder: inside the build
# each target finds its headers through links of its own, where a path relative to the
# including file would lead elsewhere.
#
# QUOR105_SOURCE_DIR is the library's source folder (imagelib/); QUOR105_STAGE_DIR a folder
# of the build where the rewritten copies are made before they are installed.
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Quor105PublicHeaders.cmake)

# quor105_relative_includes(<variable> <header>)
# The text of <header> with each of its project includes made relative to its own folder.
function(quor105_relative_includes variable header)
    file(READ "${QUOR105_SOURCE_DIR}/${header}" text)
    get_filename_component(folder "/${header}" DIRECTORY)
    quor105_header_includes(includes "${QUOR105_SOURCE_DIR}" "${header}")
    list(REMOVE_DUPLICATES includes)
    foreach(include ${includes})
        file(RELATIVE_PATH relative "${folder}" "/${include}")
        string(REGEX REPLACE "([][+.*?()^$|\\\\])" "\\\\\\1" pattern "${include}")
        string(REGEX REPLACE "(#[ \t]*include[ \t]*)\"${pattern}\"" "\\1\"${relative}\"" text
                             "${text}")
    endforeach()
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

quor105_public_headers(installed "${QUOR105_SOURCE_DIR}")
file(REMOVE_RECURSE "${QUOR105_STAGE_DIR}")
foreach(header ${installed})
    quor105_relative_includes(text "${header}")
    file(WRITE "${QUOR105_STAGE_DIR}/${header}" "${text}")
    get_filename_component(folder "${header}" DIRECTORY)
    file(INSTALL "${QUOR105_STAGE_DIR}/${header}"
         DESTINATION "${CMAKE_INSTALL_PREFIX}/include/quor105/${folder}")
endforeach()
