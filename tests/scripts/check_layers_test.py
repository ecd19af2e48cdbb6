#!/usr/bin/env python3
"""The layer check over small source trees: a clean tree passes, and each way around the
layers (a target linking one listed after it, an include by brackets or by a relative path, a program's main.cpp, a test, a
test fixture, a benchmark, a fuzz target, a file no target builds, a private library header,
a product file that includes a test fixture or a benchmark helper, headers in folders no
target owns) is caught, and an include the preprocessor drops (`#if 0`) is not."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
import check_layers  # noqa: E402

# A library of two folders (one public header), a low and a high layer that links it, and
# a layer beside them that nothing here links.
BASE_FILES = {
    "imagelib/quor105.h": '#include "core/a/a.h"\n',
    "imagelib/core/a/a.h": "",
    "imagelib/core/b/b.h": "",
    "low/low.h": '#include "quor105.h"\n#include "core/a/a.h"\n',
    "high/high.h": '#include "low/low.h"\n#include <vector>\n#include "high_part.h"\n',
    "high/high_part.h": "",
    "other/other.h": "",
}
BASE_LAYERS = [
    "a_lib imagelib/core/a",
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
    ("headers in folders no target owns",
     {"loose/deep/x.h": '#include "other/other.h"\n', "loose/y.h": '#include "deep/x.h"\n',
      "high/bad.cpp": '#include "loose/y.h"\n'}, [], "loose/deep/x.h: other/other.h (through"),
    ("link upward", {"low2/low2.h": "", "above/above.h": ""}, ["low2 low2 above", "above above"],
     "low2 links above"),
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
        os.makedirs(os.path.dirname(table))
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
        status, printed = run_check(files, BASE_LAYERS + ["lib_tests tests/lib quor105_static"])
        self.assertEqual(status, 0, printed)

    def test_each_hole_fails(self):
        for name, files, layers, named in HOLES:
            with self.subTest(name):
                status, printed = run_check({**BASE_FILES, **files}, BASE_LAYERS + layers)
                self.assertEqual(status, 1, printed)
                self.assertIn(named, printed)


if __name__ == "__main__":
    unittest.main()
