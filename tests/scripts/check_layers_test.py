#!/usr/bin/env python3
"""The layer check over small source trees: a clean tree passes, and each way around the
layers (a target linking one listed after it or one the table does not list, an include by
brackets or by a relative path, a program's main.cpp, a test, a test fixture, a benchmark, a
fuzz target, a file no target builds (in any C or C++ file kind, in a folder named build*
or starting with a dot), a private library header, an internal header of a library below the
shared library, a product file that includes a test fixture or a benchmark helper, a product
header in a folder no target builds, fixtures in folders no target owns, a Qt header where
no Qt is linked) is caught, and an include the preprocessor drops (`#if 0`) is not."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
import check_layers  # noqa: E402

# A library of two folders (one public header) over a library of its own, a low and a high
# layer that links it, and a layer beside them that nothing here links.
BASE_FILES = {
    "extlib/zub/zub.h": "",
    "extlib/zub/zub_job.h": "",
    "imagelib/quor105.h": '#include "core/a/a.h"\n',
    "imagelib/core/a/a.h": "",
    "imagelib/core/b/b.h": "",
    "low/low.h": '#include "quor105.h"\n#include "core/a/a.h"\n',
    "high/high.h": '#include "low/low.h"\n#include <vector>\n#include "high_part.h"\n',
    "high/high_part.h": "",
    "other/other.h": "",
}
BASE_LAYERS = [
    "zub extlib/zub",
    "a_lib imagelib/core/a zub",
    "b_lib imagelib/core/b",
    "Quor105 imagelib a_lib,b_lib",
    "quor105_static imagelib a_lib,b_lib",
    "low low Quor105",
    "high high low",
    "other other",
]

# Each case: the files and layer lines added to the clean tree, and what the fault names.
HOLES = [
    ("bracketed include", {"high/bad.cpp": "#include <other/other.h>\n"}, [], "other/other.h"),
    ("relative include", {"high/bad.cpp": '#include "../other/other.h"\n'}, [], "../other/other.h"),
    ("program's main.cpp", {"prog/main.cpp": '#include "other/other.h"\n'},
     ["Prog prog/main.cpp high"], "other/other.h"),
    ("main.cpp no target lists", {"prog/main.cpp": "int main() {}\n"}, [], "prog/main.cpp"),
    ("test", {"tests/high/high_test.cpp": '#include "other/other.h"\n'},
     ["high_tests tests/high high"], "other/other.h"),
    ("test fixture",
     {"tests/support/fix.h": '#include "other/other.h"\n',
      "tests/high/high_test.cpp": '#include "support/fix.h"\n'},
     ["high_tests tests/high high"], "through tests/high/high_test.cpp"),
    ("benchmark", {"bench/bench_a.cpp": '#include "other/other.h"\n'},
     ["bench_a bench/bench_a.cpp high"], "other/other.h"),
    ("benchmark helper",
     {"bench/cases.h": '#include "../other/other.h"\n', "bench/bench_a.cpp": '#include "cases.h"\n'},
     ["bench_a bench/bench_a.cpp high"], "through bench/bench_a.cpp"),
    ("fuzz target", {"fuzz/fuzz_a.cpp": "#include <other/other.h>\n"},
     ["fuzz_a_target fuzz/fuzz_a.cpp low"], "other/other.h"),
    ("private library header", {"high/bad.cpp": '#include "core/b/b.h"\n'}, [],
     "not a public header"),
    ("product including a test fixture",
     {"tests/support/fix.h": "", "high/bad.cpp": '#include "../tests/support/fix.h"\n'}, [],
     "fix.h is a file of the tests"),
    ("product including a benchmark helper",
     {"bench/cases.h": "", "high/bad.cpp": '#include "../bench/cases.h"\n'}, [],
     "cases.h is a file of the tests"),
    ("fixtures in folders no target owns",
     {"tests/support/deep/x.h": '#include "other/other.h"\n',
      "tests/support/y.h": '#include "deep/x.h"\n',
      "tests/high/high_test.cpp": '#include "support/y.h"\n'}, ["high_tests tests/high high"],
     "tests/support/deep/x.h: other/other.h (through"),
    ("product header in a folder no target builds",
     {"high/deep/x.h": "", "high/bad.cpp": '#include "deep/x.h"\n'}, [],
     "deep/x.h lies in a folder that no target builds"),
    ("library internal through the shared library",
     {"high/bad.cpp": '#include "zub/zub_job.h"\n'}, [], "not a public header"),
    ("link upward", {"low2/low2.h": "", "above/above.h": ""}, ["low2 low2 above", "above above"],
     "low2 links above"),
    ("link to a target the table does not list", {"low2/low2.h": ""}, ["low2 low2 ghost"],
     "low2 links ghost, which the layer table does not list"),
    ("Qt header without Qt", {"low/bad.cpp": "#include <QWidget>\n"}, [],
     "QWidget is a Qt header, which low does not reach"),
    ("Qt in the toolkit through the platform layer",
     {"platform/p.h": "", "toolkit/a/a.cpp": "#include <QtGui/QPainter>\n"},
     ["platform platform Qt6::Widgets", "toolkit_a toolkit/a platform"],
     "QPainter is a Qt header, which toolkit_a does not link itself"),
    ("source in a folder named build*", {"build_tools/x.cpp": ""}, [], "build_tools/x.cpp is built"),
    ("source in a dot folder", {".hidden/x.cpp": ""}, [], ".hidden/x.cpp is built"),
    ("C source no target builds", {"loose/x.c": ""}, [], "loose/x.c is built"),
    ("include in a header of another kind", {"high/bad.hpp": '#include "other/other.h"\n'}, [],
     "high/bad.hpp: other/other.h"),
    ("include after an #if 0's #else",
     {"high/bad.cpp": '#if 0\n#if 1\n#endif\n#else\n#include "other/other.h"\n#endif\n'}, [],
     "other/other.h"),
]


def run_check(files, layers):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as source:
                source.write(text)
        table = os.path.join(root, "build", "layers.txt")
        os.makedirs(os.path.dirname(table), exist_ok=True)
        with open(table, "w") as out:
            out.write("\n".join(layers) + "\n")
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            status = check_layers.main(table, root)
        return status, printed.getvalue()


class LayerCheck(unittest.TestCase):
    def test_clean_tree_passes(self):
        files = dict(BASE_FILES)
        files["high/high.cpp"] = '#include "high.h"\n#include "quor105.h"\n'
        files["tests/lib/lib_test.cpp"] = '#include "core/b/b.h"\n'
        # What the preprocessor drops for certain is no include.
        files["high/kept_out.cpp"] = ('#if 0\n#ifdef X\n#endif\n#include "other/other.h"\n'
                                      '#endif // 0\n#include "high.h"\n')
        # An #else of a block nested inside `#if 0` still belongs to the dropped text.
        files["high/nested_else.cpp"] = ('#if 0\n#ifdef X\n#else\n#include "other/other.h"\n'
                                         '#endif\n#endif\n')
        # The library's own tests reach its internals and those of the libraries below it.
        files["tests/lib/lib_zub_test.cpp"] = '#include "zub/zub_job.h"\n'
        # Qt where it is linked, in the toolkit by the folder's own target.
        files["platform/p.cpp"] = "#include <QWidget>\n"
        files["toolkit/b/b.cpp"] = "#include <QPainter>\n#include <vector>\n"
        # A build tree holds no source of the project, whatever it generated.
        files["build/CMakeCache.txt"] = ""
        files["build/gen/generated.cpp"] = '#include "other/other.h"\n'
        layers = BASE_LAYERS + ["lib_tests tests/lib quor105_static",
                                "platform platform Qt6::Widgets,platform_resources_1",
                                "toolkit_b toolkit/b platform,Qt6::Gui"]
        status, printed = run_check(files, layers)
        self.assertEqual(status, 0, printed)

    def test_each_hole_fails(self):
        for name, files, layers, named in HOLES:
            with self.subTest(name):
                status, printed = run_check({**BASE_FILES, **files}, BASE_LAYERS + layers)
                self.assertEqual(status, 1, printed)
                self.assertIn(named, printed)


if __name__ == "__main__":
    unittest.main()
