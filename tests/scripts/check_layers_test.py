#!/usr/bin/env python3
"""The layer check over two small projects that CMake configures and Ninja builds with the
project's own target helpers (cmake/ProjectTargets.cmake): a clean one passes, and in the
other each way around the layers is a target or file of its own that the check names. The
ways around: a program's main.cpp, a test or a test fixture that reads what its target does
not link, a test that reads the internals of a library with public headers that it does not
link alone; includes the compiler reads however they are written (by brackets or quotes up
out of an include folder, by a relative path, with no space, through a macro, continued with a backslash, after an `#if 0` inside a
comment, from a .tcc file); a header of a folder no target builds, a library's private
header, the internal header of a library below the shared one, a product file that reads a
test fixture, a Qt header (a lower-case one) where no Qt is linked; links that only
generator expressions name (upward), a link to a target the table does not list, a product
linking the static twin of the library; an include folder of the project itself or of
links to folders; and files no target builds (a file the folder's sources leave out, one in
a folder named build* or starting with a dot, a C file)."""
import contextlib
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")
CMAKE_MODULES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake")
sys.path.insert(0, SCRIPTS)
import check_layers  # noqa: E402

# A library of two folders (one public header) over a library of its own with one public
# header, its static twin, a low and a high layer over the shared library, a layer beside
# them that nothing links, the library's tests and libzub's own tests, which read its
# internals. Qt is found inside the platform's folder
# alone, so that its imported targets are not targets where the table is written.
BASE_CMAKE = """cmake_minimum_required(VERSION 3.25)
project(Tiny C CXX)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_CXX_STANDARD 17)
list(APPEND CMAKE_MODULE_PATH "{modules}")
include(ProjectTargets)
function(tiny target folder)
    cmake_parse_arguments(ARG "" "BASE" "LINKS" ${{ARGN}})
    file(GLOB sources CONFIGURE_DEPENDS ${{folder}}/*.cpp)
    add_library(${{target}} STATIC ${{sources}})
    if(ARG_BASE)
        quor_include_folder(${{target}} ${{folder}} BASE ${{ARG_BASE}})
    else()
        quor_include_folder(${{target}} ${{folder}})
    endif()
    target_link_libraries(${{target}} PUBLIC ${{ARG_LINKS}})
    quor_register_folder(${{target}} ${{folder}})
endfunction()
add_library(zub STATIC extlib/zub/zub.cpp)
quor_public_headers(zub extlib zub/zub.h)
quor_register_folder(zub extlib/zub)
tiny(a_lib imagelib/core/a BASE imagelib LINKS zub)
tiny(b_lib imagelib/core/b BASE imagelib)
add_library(Quor105 STATIC imagelib/quor105.cpp)
target_link_libraries(Quor105 PRIVATE a_lib b_lib)
quor_public_headers(Quor105 imagelib quor105.h core/a/a.h)
quor_register_folder(Quor105 imagelib)
add_library(quor105_static STATIC imagelib/quor105.cpp)
target_link_libraries(quor105_static PUBLIC a_lib b_lib)
quor_public_headers(quor105_static imagelib quor105.h)
quor_register_folder(quor105_static imagelib)
add_subdirectory(platform)
tiny(low low LINKS Quor105)
tiny(high high LINKS low)
tiny(toolkit_b toolkit/b LINKS platform)
add_library(lib_tests STATIC tests/lib/lib_test.cpp)
target_link_libraries(lib_tests PRIVATE quor105_static)
quor_test_fixtures(lib_tests)
quor_register_folder(lib_tests tests/lib)
add_library(zub_tests STATIC tests/zub/zub_test.cpp)
target_link_libraries(zub_tests PRIVATE zub)
quor_register_folder(zub_tests tests/zub)
{extra}
tiny(other other)
quor_write_layer_table(${{PROJECT_BINARY_DIR}}/layers.txt ${{PROJECT_BINARY_DIR}}/target_sources.txt)
"""
PLATFORM_CMAKE = """find_package(Qt6 REQUIRED COMPONENTS Core)
add_library(platform STATIC p.cpp)
quor_include_folder(platform platform)
target_link_libraries(platform PUBLIC Qt6::Core)
quor_register_folder(platform platform)
"""
BASE_FILES = {
    "extlib/zub/zub.h": "",
    "extlib/zub/zub_job.h": "",
    "extlib/zub/zub.cpp": '#include "zub_job.h"\n',
    "imagelib/quor105.h": '#include "core/a/a.h"\n',
    "imagelib/quor105.cpp": "",
    "imagelib/core/a/a.h": "",
    "imagelib/core/a/a.cpp": '#include "core/a/a.h"\n#include "zub/zub.h"\n',
    "imagelib/core/b/b.h": "",
    "imagelib/core/b/b.cpp": '#include "core/b/b.h"\n',
    "platform/p.h": "",
    "platform/p.cpp": "#include <QString>\n",
    "low/low.h": '#include "quor105.h"\n#include "core/a/a.h"\n',
    "low/low.cpp": '#include "low/low.h"\n',
    "high/high.h": '#include "low/low.h"\n#include <vector>\n#include "high_part.h"\n',
    "high/high_part.h": "",
    "high/high.cpp": '#include "high/high.h"\n#include "quor105.h"\n',
    "toolkit/b/b.cpp": '#include "platform/p.h"\n',
    "tests/support/fix.h": "",
    "tests/lib/lib_test.cpp": '#include "core/b/b.h"\n#include "support/fix.h"\n',
    "tests/zub/zub_test.cpp": '#include "../../extlib/zub/zub_job.h"\n',
    "other/other.h": "",
    "other/other.cpp": "",
}

# Each hole: its files and CMake lines, and what the check says of it.
HOLES = [
    ("bracketed include up from the include folder",
     {"h1/x.cpp": "#include <../../../other/other.h>\n"}, "tiny(h1 h1)",
     "h1 reads other/other.h"),
    ("quoted include up through a linked folder's links",
     {"h20/x.cpp": '#include "low/../../../../other/other.h"\n'}, "tiny(h20 h20 LINKS low)",
     "h20 reads other/other.h"),
    ("relative include", {"h2/x.cpp": '#include "../other/other.h"\n'}, "tiny(h2 h2)",
     "h2 reads other/other.h"),
    ("include with no space", {"h3/x.cpp": '#include"../other/other.h"\n'}, "tiny(h3 h3)",
     "h3 reads other/other.h"),
    ("include through a macro",
     {"h4/x.cpp": '#define OTHER "../other/other.h"\n#include OTHER\n'}, "tiny(h4 h4)",
     "h4 reads other/other.h"),
    ("include continued with a backslash", {"h5/x.cpp": '#include \\\n    "../other/other.h"\n'},
     "tiny(h5 h5)", "h5 reads other/other.h"),
    ("#if 0 inside a comment",
     {"h6/x.cpp": '/*\n#if 0\n*/\n#include "../other/other.h"\n/*\n#endif\n*/\n'},
     "tiny(h6 h6)", "h6 reads other/other.h"),
    ("include in a .tcc file",
     {"h7/impl.tcc": '#include "../other/other.h"\n', "h7/x.cpp": '#include "impl.tcc"\n'},
     "tiny(h7 h7)", "h7 reads other/other.h"),
    ("header in a folder no target builds",
     {"high/deep/x.h": "", "h8/x.cpp": '#include "../high/deep/x.h"\n'},
     "tiny(h8 h8 LINKS high)", "high/deep/x.h, which lies in a folder that no target builds"),
    ("private library header",
     {"h9/x.cpp": '#include "../imagelib/core/b/b.h"\n'}, "tiny(h9 h9 LINKS low)",
     "h9 reads imagelib/core/b/b.h, which belongs to b_lib, and is no public header"),
    ("internal header of a library below the shared one",
     {"h10/x.cpp": '#include "../extlib/zub/zub_job.h"\n'}, "tiny(h10 h10 LINKS low)",
     "h10 reads extlib/zub/zub_job.h, which belongs to zub, and is no public header"),
    ("test reading the internals of a library below what it links",
     {"tests/h21/h21_test.cpp": '#include "../../extlib/zub/zub_job.h"\n'},
     "add_library(h21_tests STATIC tests/h21/h21_test.cpp)\n"
     "target_link_libraries(h21_tests PRIVATE quor105_static)\n"
     "quor_register_folder(h21_tests tests/h21)",
     "h21_tests reads extlib/zub/zub_job.h, which belongs to zub, and is no public header"),
    ("test of a library reading its internals beside another target",
     {"tests/h22/h22_test.cpp": '#include "../../extlib/zub/zub_job.h"\n'},
     "add_library(h22_tests STATIC tests/h22/h22_test.cpp)\n"
     "target_link_libraries(h22_tests PRIVATE zub low)\n"
     "quor_register_folder(h22_tests tests/h22)",
     "h22_tests reads extlib/zub/zub_job.h, which belongs to zub, and is no public header"),
    ("product reading a test fixture",
     {"h11/x.cpp": '#include "../tests/support/fix.h"\n'}, "tiny(h11 h11)",
     "h11 reads tests/support/fix.h, which is a file of the tests"),
    ("lower-case Qt header without Qt",
     {"toolkit/c/x.cpp": "#include <qstring.h>\n",
      "toolkit/c/CMakeLists.txt": "find_package(Qt6 REQUIRED COMPONENTS Core)\n"
                                  "target_include_directories(toolkit_c PRIVATE "
                                  "${Qt6Core_INCLUDE_DIRS})\n"},
     "tiny(toolkit_c toolkit/c)\nadd_subdirectory(toolkit/c)", "toolkit_c reads Qt's headers"),
    ("upward link behind $<LINK_ONLY:...>", {"h12/x.cpp": ""},
     "tiny(h12 h12)\ntarget_link_libraries(h12 PRIVATE $<LINK_ONLY:other>)",
     "h12 links other, which the layer table lists above it"),
    ("upward link behind a condition", {"h13/x.cpp": ""},
     "tiny(h13 h13)\ntarget_link_libraries(h13 PRIVATE $<$<BOOL:1>:other>)",
     "h13 links other, which the layer table lists above it"),
    ("product linking the static twin", {"h14/x.cpp": ""}, "tiny(h14 h14 LINKS quor105_static)",
     "h14 links quor105_static, which only the tests"),
    ("include folder of the project itself", {"h15/x.cpp": ""},
     "tiny(h15 h15)\ntarget_include_directories(h15 PRIVATE ${CMAKE_SOURCE_DIR})",
     "h15 includes from"),
    ("include folder that links a folder", {"h16/x.cpp": ""},
     "tiny(h16 h16)\nfile(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/include/h16_links)\n"
     "file(CREATE_LINK ${CMAKE_SOURCE_DIR}/other "
     "${CMAKE_BINARY_DIR}/include/h16_links/other SYMBOLIC)\n"
     "target_include_directories(h16 PRIVATE ${CMAKE_BINARY_DIR}/include/h16_links)",
     "which links the folder"),
    ("link to a target the table does not list", {"h17/x.cpp": ""},
     "add_library(ghost STATIC other/other.cpp)\ntiny(h17 h17 LINKS ghost)",
     "h17 links ghost, which the layer table does not list"),
    ("program's main.cpp", {"prog/main.cpp": '#include "../other/other.h"\n'},
     "add_library(Prog STATIC prog/main.cpp)\ntarget_link_libraries(Prog PRIVATE high)\n"
     "quor_register_folder(Prog prog/main.cpp)", "Prog reads other/other.h"),
    ("test", {"tests/h18/h18_test.cpp": '#include "../../other/other.h"\n'},
     "add_library(h18_tests STATIC tests/h18/h18_test.cpp)\n"
     "quor_register_folder(h18_tests tests/h18)", "h18_tests reads other/other.h"),
    # The fixture is read through its link below build/include/test_fixtures/support.
    ("test fixture", {"tests/support/bad_fix.h": '#include "../../../../other/other.h"\n',
                      "tests/h19/h19_test.cpp": '#include "support/bad_fix.h"\n'},
     "add_library(h19_tests STATIC tests/h19/h19_test.cpp)\nquor_test_fixtures(h19_tests)\n"
     "quor_register_folder(h19_tests tests/h19)", "h19_tests reads other/other.h"),
    ("source the folder's sources leave out", {"high/extra.cc": ""}, "",
     "high/extra.cc is built by no target"),
    ("source in a folder named build*", {"build_tools/x.cpp": ""}, "",
     "build_tools/x.cpp is built by no target"),
    ("source in a dot folder", {".hidden/x.cpp": ""}, "", ".hidden/x.cpp is built by no target"),
    ("C source no target builds", {"loose/x.c": ""}, "", "loose/x.c is built by no target"),
]


def build_and_check(files, extra):
    """Builds the project with the files and CMake lines added; the check's status and
    report."""
    root = tempfile.mkdtemp()
    try:
        sources = {**BASE_FILES, **files,
                   "CMakeLists.txt": BASE_CMAKE.format(modules=os.path.abspath(CMAKE_MODULES),
                                                      extra=extra),
                   "platform/CMakeLists.txt": PLATFORM_CMAKE}
        for path, text in sources.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as source:
                source.write(text)
        build = os.path.join(root, "build")
        for command in (["cmake", "-S", root, "-B", build, "-G", "Ninja"],
                        ["ninja", "-C", build, "-k", "0"]):
            done = subprocess.run(command, capture_output=True, text=True)
            if done.returncode:
                raise AssertionError(f"{' '.join(command)} failed:\n{done.stdout}{done.stderr}")
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            status = check_layers.main(build, root)
        return status, printed.getvalue()
    finally:
        shutil.rmtree(root)


class LayerCheck(unittest.TestCase):
    def test_clean_project_passes(self):
        # What the preprocessor drops is no include, an #else nested inside `#if 0` with it.
        files = {"high/kept_out.cpp": '#if 0\n#ifdef X\n#else\n#include "../other/other.h"\n'
                                      "#endif\n#endif // 0\n"}
        status, printed = build_and_check(files, "")
        self.assertEqual(status, 0, printed)

    def test_each_hole_fails(self):
        files, extra = {}, []
        for _, hole_files, lines, _ in HOLES:
            files.update(hole_files)
            extra.append(lines)
        status, printed = build_and_check(files, "\n".join(extra))
        self.assertEqual(status, 1, printed)
        for name, _, _, named in HOLES:
            with self.subTest(name):
                self.assertIn(named, printed)


if __name__ == "__main__":
    unittest.main()
