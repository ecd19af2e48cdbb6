#!/usr/bin/env python3
"""Fails when ARCHITECTURE.md's table "Where each feature lives" names a path that does not
exist.

    check_feature_table.py <ARCHITECTURE.md> <source folder>

The table is written by hand, so this keeps it true as files move. In the folder column
every quoted path must exist as a folder or file (`a/{b,c}` stands for `a/b` and `a/c`),
and the quoted names in parentheses after one are files in it, named without their
ending (`v_generic*` matches by its start). Quoted paths in the feature column (those with
a slash) must exist too.
"""
import glob
import os
import re
import sys

from check_report import report

TITLE = "## Where each feature lives"
QUOTED = re.compile(r"`([^`]+)`")
PATH = re.compile(r"^[\w.-]+(/[\w.{},*-]+)+$|^[\w-]+$")
# A path with the names it lists in parentheses after it.
FOLDER_AND_FILES = re.compile(r"`([^`]+)`\s*(?:\(([^)]*)\))?")


def table_rows(text):
    """The cells of each row of the feature table, with the row's line number."""
    lines = text.splitlines()
    try:
        start = next(i for i, line in enumerate(lines) if line.strip() == TITLE)
    except StopIteration:
        return None
    rows = []
    for number, line in enumerate(lines[start + 1:], start + 2):
        if line.startswith("## "):
            break
        if not line.startswith("|") or set(line) <= set("|-: "):
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) >= 2 and cells[:2] != ["feature", "folder"]:
            rows.append((number, cells[0], cells[1]))
    return rows


def expand(path):
    """`a/{b,c}/d` as `a/b/d` and `a/c/d`."""
    match = re.search(r"\{([^}]*)\}", path)
    if not match:
        return [path]
    return [expanded for choice in match.group(1).split(",")
            for expanded in expand(path[:match.start()] + choice + path[match.end():])]


def missing_in_row(feature, folder, root):
    missing = []
    for quoted, names in FOLDER_AND_FILES.findall(folder):
        for path in expand(quoted):
            if not os.path.exists(os.path.join(root, path)):
                missing.append(path)
                continue
            for name in QUOTED.findall(names):
                pattern = name if name.endswith("*") else name + ".*"
                if not glob.glob(os.path.join(root, path, pattern)):
                    missing.append(f"{path}/{name}")
    for quoted in QUOTED.findall(feature):
        if "/" in quoted and PATH.match(quoted):
            missing += [path for path in expand(quoted)
                        if not os.path.exists(os.path.join(root, path))]
    return missing


def check(architecture, root):
    with open(architecture) as source:
        rows = table_rows(source.read())
    if rows is None:
        return [f"{architecture}: no table under \"{TITLE[3:]}\""]
    if not rows:
        return [f"{architecture}: the feature table has no rows"]
    return [f"{architecture}:{number}: {path} does not exist"
            for number, feature, folder in rows
            for path in missing_in_row(feature, folder, root)]


def main(architecture, root):
    return report("feature table check", check(architecture, root))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
