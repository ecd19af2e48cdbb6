# Runs at install time, after the menu entries, icons and document type were installed
# below the prefix: makes them known to the desktop. The desktop reads them from the data
# folders of XDG_DATA_DIRS and XDG_DATA_HOME; when the prefix's share folder is none of
# those (as /opt/tramlight4/share), the files are copied to the user's data folder. The
# desktop's caches are then brought up to date when their tools are there. A staged install
# (DESTDIR) registers nothing: the package manager does that on the target machine.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
    return()
endif()

set(installed "${CMAKE_INSTALL_PREFIX}/share")
set(data_dirs "$ENV{XDG_DATA_DIRS}")
if(data_dirs STREQUAL "")
    set(data_dirs "/usr/local/share:/usr/share")
endif()
string(REPLACE ":" ";" data_dirs "${data_dirs}")
set(data_home "$ENV{XDG_DATA_HOME}")
if(data_home STREQUAL "")
    set(data_home "$ENV{HOME}/.local/share")
endif()
list(APPEND data_dirs "${data_home}")

set(target "")
foreach(dir ${data_dirs})
    get_filename_component(dir "${dir}" ABSOLUTE)
    get_filename_component(share "${installed}" ABSOLUTE)
    if(dir STREQUAL share)
        set(target "${share}")
    endif()
endforeach()
if(target STREQUAL "")
    set(target "${data_home}")
    file(GLOB entries "${installed}/applications/tramlight4-*.desktop")
    file(GLOB icons "${installed}/icons/hicolor/scalable/apps/tramlight4-*.svg")
    file(GLOB raster_icons "${installed}/icons/hicolor/48x48/apps/tramlight4-*.png")
    file(GLOB types "${installed}/mime/packages/tramlight4-*.xml")
    file(INSTALL ${entries} DESTINATION "${target}/applications")
    file(INSTALL ${icons} DESTINATION "${target}/icons/hicolor/scalable/apps")
    file(INSTALL ${raster_icons} DESTINATION "${target}/icons/hicolor/48x48/apps")
    file(INSTALL ${types} DESTINATION "${target}/mime/packages")
endif()

find_program(update_mime update-mime-database)
if(update_mime)
    execute_process(COMMAND "${update_mime}" "${target}/mime" OUTPUT_QUIET ERROR_QUIET)
endif()
find_program(update_desktop update-desktop-database)
if(update_desktop)
    execute_process(COMMAND "${update_desktop}" "${target}/applications" OUTPUT_QUIET
                    ERROR_QUIET)
endif()
find_program(update_icons gtk-update-icon-cache)
if(update_icons AND EXISTS "${target}/icons/hicolor/index.theme")
    execute_process(COMMAND "${update_icons}" -q -t "${target}/icons/hicolor" OUTPUT_QUIET
                    ERROR_QUIET)
endif()
