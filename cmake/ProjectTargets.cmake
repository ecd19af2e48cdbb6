# Helpers that keep each folder's CMakeLists short: a folder's sources and tests are
# found by pattern, so adding a file pair needs no edit here.

# quor_folder_library(<target> <folder> [DEPS <targets...>])
# One object library per source folder (an interface library for a folder of headers only);
# it links only the folders below it and exports its own folder alone, as
# "<folder>/x.h". An empty folder makes no target.
function(quor_folder_library target folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h)
    if(sources)
        add_library(${target} OBJECT ${sources})
        set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                                   VISIBILITY_INLINES_HIDDEN ON)
        set(scope PUBLIC)
    elseif(headers)
        add_library(${target} INTERFACE)
        set(scope INTERFACE)
    else()
        return()
    endif()
    quor_include_folder(${target} imagelib/${folder} BASE imagelib)
    foreach(dep ${ARG_DEPS})
        if(TARGET ${dep})
            target_link_libraries(${target} ${scope} ${dep})
        endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY QUOR105_PARTS ${target})
    quor_register_folder(${target} imagelib/${folder})
endfunction()

# quor_include_folder(<target> <folder> [PRIVATE] [BASE <folder above>])
# Makes the headers of <folder> (below the project root, e.g. composer/settings) includable as
# "<folder>/x.h" by the target and, unless PRIVATE, by every target that links it: the
# build holds an include folder per target with a link to each of that folder's own headers
# (not to the folder, nor to its subfolders, which are other targets'). With BASE, the
# folder is included by its path below that one (imagelib/core/io as "core/io/x.h"). No
# target exports the project root or a folder of several targets, and the folders of the
# links are the build's own, so a path that stays inside the include folder finds no header
# of a target that is not linked ("composer/paint/../../imagelib/x.h" leads nowhere). A path
# that climbs out of it reaches the sources when the build lies in the checkout; the layer
# check (scripts/check_layers.py) catches that from what the compiler read.
function(quor_include_folder target folder)
    cmake_parse_arguments(ARG "PRIVATE" "BASE" "" ${ARGN})
    set(root ${PROJECT_BINARY_DIR}/include/${target})
    set(name ${folder})
    if(ARG_BASE)
        file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/${ARG_BASE} ${PROJECT_SOURCE_DIR}/${folder})
    endif()
    # A header no longer in the folder must not stay findable from an earlier configure (an
    # earlier configure may also have left one link to the whole folder there).
    file(REMOVE_RECURSE ${root}/${name})
    file(MAKE_DIRECTORY ${root}/${name})
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/${folder}
         ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    foreach(header ${headers})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${header} ${root}/${name}/${header}
             SYMBOLIC)
    endforeach()
    get_target_property(type ${target} TYPE)
    if(ARG_PRIVATE)
        set(scope PRIVATE)
    elseif(type STREQUAL "INTERFACE_LIBRARY")
        set(scope INTERFACE)
    else()
        set(scope PUBLIC)
    endif()
    target_include_directories(${target} ${scope} ${root})
endfunction()

# quor_test_fixtures(<target>)
# Makes the headers of tests/ (the shared fixtures in tests/support and each test folder's
# own) includable by a test, benchmark or helper program by their path below tests/
# ("support/x.h", "composer/document/document_fixtures.h"): one include folder of links to
# those headers alone, so that no path through it leads to a product file.
function(quor_test_fixtures target)
    set(root ${PROJECT_BINARY_DIR}/include/test_fixtures)
    get_property(made GLOBAL PROPERTY QUOR_TEST_FIXTURES_MADE)
    if(NOT made)
        file(REMOVE_RECURSE ${root})
        file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/tests
             ${PROJECT_SOURCE_DIR}/tests/*.h)
        foreach(header ${headers})
            get_filename_component(parent ${root}/${header} DIRECTORY)
            file(MAKE_DIRECTORY ${parent})
            file(CREATE_LINK ${PROJECT_SOURCE_DIR}/tests/${header} ${root}/${header} SYMBOLIC)
        endforeach()
        set_property(GLOBAL PROPERTY QUOR_TEST_FIXTURES_MADE ON)
    endif()
    target_include_directories(${target} PRIVATE ${root})
endfunction()

# quor_public_headers(<target> <folder> <headers...>)
# Exports only the headers named (paths below <folder>, as they are included, e.g.
# zub/zub.h below extlib) to the targets that link <target>, not the target's own files:
# the build holds a public include folder per target with a link to each header named.
function(quor_public_headers target folder)
    set(root ${PROJECT_BINARY_DIR}/include/public/${target})
    # A header no longer named must not stay findable from an earlier configure.
    file(REMOVE_RECURSE ${root})
    foreach(header ${ARGN})
        get_filename_component(parent ${root}/${header} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${header} ${root}/${header} SYMBOLIC)
    endforeach()
    target_include_directories(${target} INTERFACE ${root})
endfunction()

# The time limit of every ctest test, in seconds: far above what any test takes on a busy
# machine, so that only a test that waits forever (a lock never released, a read that never
# returns) reaches it, and fails by it instead of stalling the run. A program run whole as one
# test (the sanitizer and thread checks) gets QUOR_WHOLE_PROGRAM_TIMEOUT.
set(QUOR_TEST_TIMEOUT 600)
set(QUOR_WHOLE_PROGRAM_TIMEOUT 1800)

# quor_test_timeouts()
# Gives every test of the current folder that has no time limit of its own
# QUOR_TEST_TIMEOUT. Called at the end of each CMakeLists that adds tests with add_test;
# the test timeouts_check fails on a test without one.
function(quor_test_timeouts)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test ${tests})
        get_test_property(${test} TIMEOUT timeout)
        if(NOT timeout)
            set_tests_properties(${test} PROPERTIES TIMEOUT ${QUOR_TEST_TIMEOUT})
        endif()
    endforeach()
endfunction()

# quor_register_folder(<target> <folder or source file> [LINKS <targets...>])
# Records which folder (or, for a folder of several programs, which file) a target is built
# from, so that the layer check can tell which headers each file may include: its own and
# those of the targets it links. LINKS names the links of a target this configuration does
# not build (the layer check still reads its file); a built target's links are its own.
function(quor_register_folder target folder)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    list(JOIN ARG_LINKS "," links)
    set_property(GLOBAL APPEND PROPERTY QUOR_FOLDERS "${target}=${folder}=${links}")
endfunction()

# quor_write_layer_table(<layer table> <source table>)
# Writes, once every target is made, the layer table: a line per registered folder (in the
# order they were registered) with its target and the targets and outside libraries it links,
# as the build links them ($<LINK_ONLY:...> unwrapped, imported targets of any folder's scope
# kept; what other generator expressions name, evaluated for the target when the build is
# generated, in layer_links/<target> beside the table); and the source table: a line per registered
# target with "all" when the default build compiles it ("optional" when it builds on request
# only) and its sources below the project root, the files it is built from.
function(quor_write_layer_table layer_table source_table)
    get_property(folders GLOBAL PROPERTY QUOR_FOLDERS)
    set(layers "")
    set(sources_text "")
    set(written "")
    get_filename_component(layer_links ${layer_table} DIRECTORY)
    set(layer_links ${layer_links}/layer_links)
    file(REMOVE_RECURSE ${layer_links})
    foreach(entry ${folders})
        string(REPLACE "=" ";" fields ${entry})
        list(GET fields 0 target)
        list(GET fields 1 folder)
        list(GET fields 2 deps_text)
        if(TARGET ${target})
            get_target_property(links ${target} LINK_LIBRARIES)
            get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
            set(deps "")
            set(expressions "")
            foreach(dep IN LISTS links interface_links)
                # CMake marks links made from another folder with ::@ entries around them.
                if(NOT dep OR dep MATCHES "NOTFOUND$" OR dep MATCHES "^::@")
                    continue()
                endif()
                # $<LINK_ONLY:x> (x, but only for linking) is x here.
                while(dep MATCHES "^\\$<LINK_ONLY:(.*)>$")
                    set(dep "${CMAKE_MATCH_1}")
                endwhile()
                if(dep MATCHES "\\$<")
                    list(APPEND expressions "${dep}")
                else()
                    list(APPEND deps "${dep}")
                endif()
            endforeach()
            list(REMOVE_DUPLICATES deps)
            list(JOIN deps "," deps_text)
            if(NOT target IN_LIST written)
                list(APPEND written ${target})
                # What the other generator expressions name, evaluated as for the target's
                # own link, beside the table (layer_links/<target>, a name a line).
                string(REPLACE "$<LINK_ONLY:" "$<1:" expressions "${expressions}")
                file(GENERATE OUTPUT ${layer_links}/${target}
                     CONTENT "$<JOIN:${expressions},\n>\n" TARGET ${target})
                quor_target_sources(${target} built files)
                string(APPEND sources_text "${target} ${built} ${files}\n")
            endif()
        endif()
        string(APPEND layers "${target} ${folder} ${deps_text}\n")
    endforeach()
    file(WRITE ${layer_table} "${layers}")
    file(WRITE ${source_table} "${sources_text}")
endfunction()

# quor_target_sources(<target> <built variable> <files variable>)
# Whether the default build compiles the target ("all" or "optional") and its sources below
# the project root, joined by commas (files the build generates are left out).
function(quor_target_sources target built_var files_var)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
    get_property(folder_excluded DIRECTORY ${source_dir} PROPERTY EXCLUDE_FROM_ALL)
    set(built all)
    if(excluded OR folder_excluded)
        set(built optional)
    endif()
    get_target_property(sources ${target} SOURCES)
    set(files "")
    foreach(source IN LISTS sources)
        if(NOT source OR source MATCHES "^\\$<")
            continue()
        endif()
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
        string(FIND "${path}" "${PROJECT_BINARY_DIR}/" generated)
        if(NOT relative MATCHES "^\\.\\./" AND NOT generated EQUAL 0)
            list(APPEND files ${relative})
        endif()
    endforeach()
    list(JOIN files "," files)
    set(${built_var} ${built} PARENT_SCOPE)
    set(${files_var} "${files}" PARENT_SCOPE)
endfunction()

# quor_sanitized(<target>)
# Puts a test program into the sanitizer check (see QUOR_SANITIZE).
function(quor_sanitized target)
    set_property(GLOBAL APPEND PROPERTY QUOR_SANITIZED_PROGRAMS ${target})
endfunction()

# quor_test_folder(<name> <folder> [QT] [SANITIZED] [LIBS <targets...>])
# One GoogleTest program per test folder, every *_test.cpp in it, registered with ctest.
# With QT its main creates a Qt application on the offscreen platform, so that Qt objects,
# event loops, timers and widgets work without a display. SANITIZED puts its tests into the
# sanitizer check (label "sanitized").
function(quor_test_folder name folder)
    cmake_parse_arguments(ARG "QT;SANITIZED" "" "LIBS" ${ARGN})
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
    quor_test_fixtures(${name})
    file(RELATIVE_PATH test_folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
    quor_register_folder(${name} ${test_folder})
    if(ARG_QT)
        quor_register_folder(${name} tests/support/qt_test_main.cpp)
    endif()
    # Tests assign objects to themselves on purpose; clang (the sanitizer build) warns on it.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:Clang>:-Wno-self-assign-overloaded>)
    if(QUOR_TSAN)
        # The thread check registers only the programs quor_thread_checked names.
        return()
    elseif(ARG_SANITIZED AND (QUOR_SANITIZE OR QUOR_FUZZ))
        # In the sanitizer build the program runs whole, as one test: each process's start
        # and leak check under the sanitizers cost more than most of its tests.
        quor_sanitized(${name})
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES LABELS sanitized
                                                TIMEOUT ${QUOR_WHOLE_PROGRAM_TIMEOUT})
    elseif(ARG_SANITIZED)
        quor_sanitized(${name})
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                             PROPERTIES LABELS sanitized TIMEOUT ${QUOR_TEST_TIMEOUT})
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${QUOR_TEST_TIMEOUT})
    endif()
endfunction()

# quor_thread_checked(<target> [<gtest filter>])
# Puts a test program (its tests that match the filter, all without one) into the thread
# check (see QUOR_TSAN): one test labelled "threaded" that runs it whole, with LLVM's OpenMP
# tool Archer loaded so that the sanitizer sees the runtime's synchronisation.
function(quor_thread_checked target)
    if(NOT QUOR_TSAN OR NOT TARGET ${target})
        return()
    endif()
    if(NOT QUOR_ARCHER)
        find_package(OpenMP REQUIRED COMPONENTS CXX)
        get_filename_component(omp_folder "${OpenMP_omp_LIBRARY}" DIRECTORY)
        find_file(QUOR_ARCHER libarcher.so HINTS ${omp_folder} REQUIRED)
    endif()
    set_property(GLOBAL APPEND PROPERTY QUOR_THREADED_PROGRAMS ${target})
    set(filter "")
    if(ARGC GREATER 1)
        set(filter --gtest_filter=${ARGV1})
    endif()
    add_test(NAME ${target} COMMAND ${target} ${filter})
    set_tests_properties(${target} PROPERTIES LABELS threaded
                                              ENVIRONMENT OMP_TOOL_LIBRARIES=${QUOR_ARCHER}
                                              TIMEOUT ${QUOR_WHOLE_PROGRAM_TIMEOUT})
endfunction()
