#!/usr/bin/env python3
"""The feature table check over a small tree: a table whose paths all exist passes, and each
kind of stale path (a folder, one of a brace list, a file named in parentheses, a path in
the feature column) fails and is named."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
import check_feature_table  # noqa: E402

FILES = ["lib/core/a.h", "lib/fmt/gif/gif.h", "lib/fmt/png/png.h", "tool/v_generic_gif.cpp",
         "tool/v_image_handle.h", "tool/v_mimg_old.cpp", "res/icons/x.svg"]
ROWS = [
    "| the core | `lib/core` |",
    "| formats | `lib/fmt/{gif,png}` |",
    "| loaders | `tool` (`v_image_handle`, `v_generic*`) |",
    "| icons (`res/icons`, drawn by `make.py`) | `res` |",
]


def run_check(rows):
    with tempfile.TemporaryDirectory() as root:
        for path in FILES:
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            open(os.path.join(root, path), "w").close()
        architecture = os.path.join(root, "ARCHITECTURE.md")
        with open(architecture, "w") as out:
            out.write("# Architecture\n\n## Where each feature lives\n\n| feature | folder |\n"
                      "|---|---|\n" + "\n".join(rows) + "\n\n## Tests\n\n| `gone/away` |\n")
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            status = check_feature_table.main(architecture, root)
        return status, printed.getvalue()


class FeatureTable(unittest.TestCase):
    def test_existing_paths_pass(self):
        status, printed = run_check(ROWS)
        self.assertEqual(status, 0, printed)

    def test_each_stale_path_fails(self):
        cases = [
            ("folder", "| gone | `lib/gone` |", "lib/gone does not exist"),
            ("brace list", "| formats | `lib/fmt/{gif,bmp}` |", "lib/fmt/bmp does not exist"),
            ("named file", "| loaders | `tool` (`v_image_handle`, `v_alias`) |",
             "tool/v_alias does not exist"),
            ("named file with only a longer namesake", "| loaders | `tool` (`v_mimg`) |",
             "tool/v_mimg does not exist"),
            ("named file start", "| loaders | `tool` (`v_special*`) |", "tool/v_special*"),
            ("feature column", "| icons (`res/pictures`) | `res` |",
             "res/pictures does not exist"),
        ]
        for name, row, named in cases:
            with self.subTest(name):
                status, printed = run_check(ROWS + [row])
                self.assertEqual(status, 1, printed)
                self.assertIn(named, printed)

    def test_a_missing_or_empty_table_fails(self):
        status, printed = run_check([])
        self.assertEqual(status, 1, printed)


if __name__ == "__main__":
    unittest.main()
