# Runs at install time: installs the image library's public headers with their folders below
# <prefix>/include/quor105 (see Quor105PublicHeaders.cmake). The set is read from the sources
# at each install, so it follows the headers' includes without a new configure.
# QUOR105_SOURCE_DIR is the library's source folder (imagelib/).
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Quor105PublicHeaders.cmake)
quor105_public_headers(installed "${QUOR105_SOURCE_DIR}")
foreach(header ${installed})
    get_filename_component(folder "${header}" DIRECTORY)
    file(INSTALL "${QUOR105_SOURCE_DIR}/${header}"
         DESTINATION "${CMAKE_INSTALL_PREFIX}/include/quor105/${folder}")
endforeach()
