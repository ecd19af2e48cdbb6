# Helpers that keep each folder's CMakeLists short: a folder's sources and tests are
# found by pattern, so adding a file pair needs no edit here.

# quor_folder_library(<target> <folder> [DEPS <targets...>])
# One object library per source folder; it links only the folders below it. A folder
# without sources yet makes no target.
function(quor_folder_library target folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_library(${target} OBJECT ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/imagelib)
    foreach(dep ${ARG_DEPS})
        if(TARGET ${dep})
            target_link_libraries(${target} PUBLIC ${dep})
        endif()
    endforeach()
endfunction()

# quor_test_folder(<name> <folder> [QT] [LIBS <targets...>])
# One GoogleTest program per test folder, every *_test.cpp in it, registered with ctest.
# With QT its main creates a Qt application on the offscreen platform, so that Qt objects,
# event loops, timers and widgets work without a display.
function(quor_test_folder name folder)
    cmake_parse_arguments(ARG "QT" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*_test.cpp)
    if(NOT sources)
        return()
    endif()
    if(ARG_QT)
        add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Widgets GTest::gtest)
    else()
        add_executable(${name} ${sources})
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    endif()
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
