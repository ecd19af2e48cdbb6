# Precompiled headers for the code over Qt when clang compiles it (the sanitizer and fuzz build).
# Most of such a file's compile time goes into parsing the Qt headers; clang reads its
# precompiled form lazily, which saves about two fifths of it. GCC's precompiled form of
# the same headers is over 100 MB, and loading it costs more than parsing them, so GCC
# builds go without. Every target that links Qt shares the one precompiled header of the
# object library quor_qt_pch: their flags match, which clang insists on.

set(quor_qt_pch_headers
    <algorithm> <cstdint> <cstring> <functional> <memory> <string> <vector>
    <QApplication> <QComboBox> <QDialog> <QHBoxLayout> <QImage> <QLabel> <QMouseEvent>
    <QPainter> <QPushButton> <QString> <QTimer> <QVBoxLayout> <QWidget>)

# quor_links_qt(<target> <out>): whether <target> links Qt, directly or through the
# targets it links.
function(quor_links_qt target out)
    get_property(known GLOBAL PROPERTY quor_links_qt_${target} SET)
    if(NOT known)
        set_property(GLOBAL PROPERTY quor_links_qt_${target} OFF)
        get_target_property(links ${target} LINK_LIBRARIES)
        get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
        foreach(dep IN LISTS links interface_links)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
            if(dep MATCHES "^Qt6::")
                set_property(GLOBAL PROPERTY quor_links_qt_${target} ON)
                break()
            elseif(TARGET "${dep}")
                quor_links_qt(${dep} dep_links_qt)
                if(dep_links_qt)
                    set_property(GLOBAL PROPERTY quor_links_qt_${target} ON)
                    break()
                endif()
            endif()
        endforeach()
    endif()
    get_property(result GLOBAL PROPERTY quor_links_qt_${target})
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# quor_targets_below(<dir> <out>): the targets defined in <dir> and its subfolders.
function(quor_targets_below dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        quor_targets_below(${subdir} below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(quor_qt_precompiled_headers)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR CMAKE_DISABLE_PRECOMPILE_HEADERS)
        return()
    endif()
    set(anchor ${PROJECT_BINARY_DIR}/quor_qt_pch.cpp)
    file(WRITE ${anchor} "")
    add_library(quor_qt_pch OBJECT ${anchor})
    target_link_libraries(quor_qt_pch PRIVATE Qt6::Widgets)
    target_precompile_headers(quor_qt_pch PRIVATE ${quor_qt_pch_headers})
    quor_targets_below(${PROJECT_SOURCE_DIR} targets)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$"
           OR target STREQUAL "quor_qt_pch")
            continue()
        endif()
        quor_links_qt(${target} links_qt)
        if(links_qt)
            target_precompile_headers(${target} REUSE_FROM quor_qt_pch)
        endif()
    endforeach()
endfunction()
