#!/usr/bin/env python3
"""Writes or checks the layer table of ARCHITECTURE.md from the build's layer list.

    architecture_table.py <build/layers.txt> <ARCHITECTURE.md>          checks
    architecture_table.py <build/layers.txt> <ARCHITECTURE.md> --write  rewrites the table

The table has one row per folder (or program file) that a library or program is built
from, in the order the build registers them: what it holds, the folder, the target and the
targets and outside libraries it links, as the build links them (a library given by its
file's path by the file's name, libxcb for /usr/lib/.../libxcb.so: the folder is the
machine's). What a row holds is the only hand-written column: it is kept from the file by
folder and target. The tests, benchmarks and fuzz targets are left out (ARCHITECTURE.md
describes them in prose). The check fails with the expected table when the file's table
differs, or when a row for a new folder still lacks its description.
"""
import difflib
import os
import re
import sys

HEADER = ["| layer | folder | target | links |", "|---|---|---|---|"]
LEFT_OUT = ("tests/", "bench/", "fuzz/")
# The object libraries Qt makes of a target's resources belong to that target.
RESOURCE_OBJECTS = re.compile(r"_resources_[0-9]+$")
# The suffixes of a library's file: libxcb.so.1.1.0, libz.a.
LIBRARY_FILE = re.compile(r"\.(so|a)(\.[0-9]+)*$")


def read_layers(path):
    rows = []
    with open(path) as table:
        for line in table:
            parts = line.split()
            if len(parts) < 2 or parts[1].startswith(LEFT_OUT):
                continue
            links = parts[2].split(",") if len(parts) > 2 else []
            # A link flag (-Wl,...) is no layer.
            links = [library_name(link) for link in links if not RESOURCE_OBJECTS.search(link)
                     and not link.startswith("-")]
            rows.append((parts[0], parts[1], links))
    return rows


def library_name(link):
    """A link as the table names it: a library given by its file by the file's name
    without its folder and its suffixes (libxcb), any other link as it is."""
    if not link.startswith("/"):
        return link
    return LIBRARY_FILE.sub("", os.path.basename(link))


def table_span(lines):
    start = lines.index(HEADER[0])
    end = start + 1
    while end < len(lines) and lines[end].startswith("|"):
        end += 1
    return start, end


def descriptions(lines, start, end):
    known = {}
    for line in lines[start + 2:end]:
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) == 4:
            known[(cells[1].strip("`"), cells[2].strip("`"))] = cells[0]
    return known


def render(rows, known):
    out, missing = list(HEADER), []
    for target, folder, links in rows:
        what = known.get((folder, target))
        if what is None:
            missing.append(f"{folder} ({target})")
            what = "?"
        linked = ", ".join(f"`{link}`" for link in links) if links else "nothing"
        out.append(f"| {what} | `{folder}` | `{target}` | {linked} |")
    return out, missing


def main(layers, document, write):
    with open(document) as source:
        lines = source.read().split("\n")
    start, end = table_span(lines)
    table, missing = render(read_layers(layers), descriptions(lines, start, end))
    if write:
        with open(document, "w") as out:
            out.write("\n".join(lines[:start] + table + lines[end:]))
    elif table != lines[start:end]:
        sys.stdout.writelines(difflib.unified_diff(
            [line + "\n" for line in lines[start:end]], [line + "\n" for line in table],
            document, "from " + layers))
        print("The layer table differs from the build: run scripts/architecture_table.py "
              f"{layers} {document} --write")
        return 1
    for row in missing:
        print(f"no description of {row}: fill in its first column")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], "--write" in sys.argv[3:]))
