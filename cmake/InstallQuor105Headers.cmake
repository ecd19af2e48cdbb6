# Runs at install time: installs the image library's public headers with their folders below
# <prefix>/include/quor105. These are quor105.h, the export macros and every header that
# quor105.h lists, and then every project header those include in turn, so that each
# installed header compiles on its own. The set is read from the sources at each install,
# so it follows the headers' includes without a new configure. QUOR105_SOURCE_DIR is the
# library's source folder (imagelib/).
cmake_policy(VERSION 3.25)
set(installed "")
set(pending quor105.h core/api/quor_api.h)
while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST installed)
        continue()
    endif()
    if(NOT EXISTS "${QUOR105_SOURCE_DIR}/${header}")
        message(FATAL_ERROR "Quor105: the public headers include ${header}, which is not in "
                            "${QUOR105_SOURCE_DIR}")
    endif()
    list(APPEND installed ${header})
    get_filename_component(folder "${header}" DIRECTORY)
    file(INSTALL "${QUOR105_SOURCE_DIR}/${header}"
         DESTINATION "${CMAKE_INSTALL_PREFIX}/include/quor105/${folder}")
    file(STRINGS "${QUOR105_SOURCE_DIR}/${header}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    list(TRANSFORM includes REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1")
    list(APPEND pending ${includes})
endwhile()
