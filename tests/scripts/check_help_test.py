#!/usr/bin/env python3
"""Runs scripts/check_help.py on small fixture trees: a tree whose every help context has
its page passes, and each fault the check exists for makes it fail and name the fault.

usage: check_help_test.py <source dir>
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(sys.argv[1] if len(sys.argv) > 1 else ".", "scripts", "check_help.py")

# A tree with one dialog in each program, one effect of the effect table, and the page of
# each dialog's context.
GOOD = {
    "composer/dialogs/blur_dlg.cpp": "constexpr int kTemplateId = 137;\n",
    "composer/effects/effect_table.cpp": 'row<kroEffectWave>(8, "Wave", kPageEffect, 308, kWave),\n',
    "animator/shell/wizard.cpp": "ShowHelp(kAnmHelpContextBase + 128);\n",
    "help/composer/contents.md": "[Blur](20089-blur.md) [Wave](20134-wave.md) [Index](index.md)\n",
    "help/composer/index.md": "\n",
    "help/composer/20089-blur.md": "# Blur\n",
    "help/composer/20134-wave.md": "# Wave\n",
    "help/animator/contents.md": "[Wizard](20080-wizard.md) [Index](index.md)\n",
    "help/animator/index.md": "\n",
    "help/animator/20080-wizard.md": "# Wizard\n",
}


def run_check(changes):
    with tempfile.TemporaryDirectory() as root:
        for name, text in {**GOOD, **changes}.items():
            if text is None:
                continue
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as out:
                out.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


class CheckHelp(unittest.TestCase):
    def test_a_tree_with_every_page_passes(self):
        self.assertEqual(run_check({}), (0, ""))

    def test_each_fault_fails_the_check_and_is_named(self):
        cases = [
            # An animator dialog whose context has no page.
            ({"animator/shell/wizard.cpp": "ShowHelp(kAnmHelpContextBase + 129);\n"},
             "no page 20081-*.md for the context 0x20081 that animator/shell/wizard.cpp"),
            # A context written out, in a toolkit source both programs share.
            ({"toolkit/picker.cpp": "WinHelp(0x2008A);\n"}, "help/composer: no page 2008a"),
            # An effect row whose options dialog has no page, its row split over lines.
            ({"composer/effects/effect_table.cpp":
              'row<kroEffectWave>(8, "Wave", kPageEffect, 308, kWave),\n'
              'row<kroEffectHalfNd, Colours::kForeground>(\n    23, "Half ND", kPagePhoto, 325),\n'},
             "no page 20145-*.md for the context 0x20145 that composer/effects/effect_table.cpp"),
            ({"composer/dialogs/blur.cpp": "WinHelp(some_number());\n"},
             "cannot tell the help context of WinHelp(some_number())"),
            ({"help/composer/contents.md": "[Index](index.md)\n"},
             "help/composer/20089-blur.md: not reached from the contents"),
            ({"help/animator/index.md": "[Gone](20099-gone.md)\n"},
             "the link 20099-gone.md names no page"),
            ({"help/animator/index.md": None}, "help/animator: index.md is missing"),
        ]
        for changes, expected in cases:
            with self.subTest(expected=expected):
                code, output = run_check(changes)
                self.assertEqual(code, 1, output)
                self.assertIn(expected, output)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
