#!/usr/bin/env python3
"""Fails when a target links a target above it, or when a source file includes a header of a
target that its own target does not link.

Reads the table CMake writes (target, folder or single source file, and the targets it links
as CMake records them), in which each target's floor is the place of its first line: a
target links only targets listed before it (a link to a target the table does not list, such
as Qt's, is not checked). It follows
the links through to every target an entry may reach, and checks each include of each
entry's files against it: quoted includes as the compiler finds them (beside the including
file first, so relative paths such as "../x/y.h" count), and bracketed ones from the
project's include folders. A header that belongs to no target (a fixture of the tests, a
helper of the benchmarks or fuzz targets) is checked as part of every file that includes it. Outside the
image library, headers of the image library may be included only when the umbrella header
quor105.h includes them, unless the target links the static library, which is the library's
own tests' way in. A product file (anything outside tests/, bench/ and fuzz/) includes
nothing from those three folders, however the include is written. Every source file of the
project must be checked: one that no entry reaches is a fault too. Includes the preprocessor
drops for certain (inside `#if 0`, up to its `#else`, `#elif` or `#endif`) do not count.
"""
import os
import re
import sys

from check_report import report

INCLUDE = re.compile(r'^\s*#\s*include\s+(["<])([^">]+)[">]', re.M)
ROOTS = ("", "imagelib/", "extlib/", "tests/")
SOURCES = (".h", ".cpp")
STATIC_LIBRARY = "quor105_static"
# The folders of what is not the product: its tests, benchmarks and fuzz targets.
NOT_PRODUCT = ("tests/", "bench/", "fuzz/")
CONDITION = re.compile(r"^\s*#\s*(if|ifdef|ifndef|else|elif|endif)\b(.*)$")


def live_text(text):
    """The text without the lines that `#if 0` blocks drop (nested blocks included)."""
    kept, dead_depth = [], 0
    for line in text.splitlines():
        match = CONDITION.match(line)
        directive = match.group(1) if match else None
        if dead_depth:
            if directive in ("if", "ifdef", "ifndef"):
                dead_depth += 1
            elif directive == "endif":
                dead_depth -= 1
            elif directive in ("else", "elif") and dead_depth == 1:
                dead_depth = 0
            continue
        if directive == "if" and match.group(2).split("//")[0].strip() == "0":
            dead_depth = 1
            continue
        kept.append(line)
    return "\n".join(kept)


def read_layers(path):
    """The entries (target, folder or file) and each target's links."""
    entries, links = [], {}
    with open(path) as table:
        for line in table:
            parts = line.split()
            if not parts:
                continue
            target, where = parts[0], parts[1]
            entries.append((target, where))
            links.setdefault(target, [])
            if len(parts) > 2:
                links[target] += parts[2].split(",")
    return entries, links


def owners_by_folder(entries):
    """Which targets build each folder; the tests' folders own nothing: their headers are
    fixtures, checked with each test that includes them."""
    owners = {}
    for target, where in entries:
        if not where.endswith(SOURCES) and not where.startswith("tests/"):
            owners.setdefault(where, set()).add(target)
    return owners


def reachable(target, links):
    seen, todo = {target}, [target]
    while todo:
        for dep in links.get(todo.pop(), []):
            if dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen


def public_headers(source_root):
    with open(os.path.join(source_root, "imagelib", "quor105.h")) as umbrella:
        listed = {"imagelib/" + h for _, h in INCLUDE.findall(umbrella.read())}
    return listed | {"imagelib/quor105.h"}


def resolve(kind, include, including, source_root):
    """The project path the compiler would find, or None for a header from outside."""
    candidates = [os.path.join(os.path.dirname(including), include)] if kind == '"' else []
    candidates += [root + include for root in ROOTS]
    for candidate in candidates:
        path = os.path.normpath(candidate)
        if not path.startswith("..") and os.path.isfile(os.path.join(source_root, path)):
            return path
    return None


def files_of(where, source_root):
    if where.endswith(SOURCES):
        return [where]
    directory = os.path.join(source_root, where)
    return [f"{where}/{name}" for name in sorted(os.listdir(directory)) if name.endswith(SOURCES)]


class Checker:
    def __init__(self, table, source_root):
        self.root = source_root
        self.entries, self.links = read_layers(table)
        self.owners = owners_by_folder(self.entries)
        self.public = public_headers(source_root)
        self.checked = set()
        self.faults = []

    def check_entry(self, target, where):
        allowed = reachable(target, self.links)
        for path in files_of(where, self.root):
            self.check_file(path, target, allowed, path, set())

    def check_file(self, path, target, allowed, origin, visiting):
        self.checked.add(path)
        visiting.add(path)
        with open(os.path.join(self.root, path), errors="replace") as source:
            text = source.read()
        for kind, include in INCLUDE.findall(live_text(text)):
            header = resolve(kind, include, path, self.root)
            if header is None:
                continue
            owners = self.owners.get(os.path.dirname(header))
            where = f"{path}: {include}" + ("" if path == origin else f" (through {origin})")
            if not origin.startswith(NOT_PRODUCT) and header.startswith(NOT_PRODUCT):
                self.faults.append(f"{where} is a file of the tests, benchmarks or fuzz "
                                   "targets, which no product file includes")
            elif owners is None:
                if header not in visiting:
                    self.check_file(header, target, allowed, origin, visiting)
            elif not owners & allowed:
                owner = ", ".join(sorted(owners))
                self.faults.append(f"{where} belongs to {owner}, which {target} does not link")
            elif (header.startswith("imagelib/") and not path.startswith("imagelib/")
                  and STATIC_LIBRARY not in allowed and header not in self.public):
                self.faults.append(f"{where} is not a public header of the image library")
        visiting.discard(path)

    def unchecked_files(self):
        for folder, dirs, names in os.walk(self.root):
            dirs[:] = sorted(d for d in dirs if not d.startswith((".", "build")))
            relative = os.path.relpath(folder, self.root)
            for name in sorted(names):
                path = os.path.normpath(os.path.join(relative, name))
                if name.endswith(SOURCES) and path not in self.checked:
                    yield path

    def upward_links(self):
        floor = {}
        for target, _ in self.entries:
            floor.setdefault(target, len(floor))
        for target, place in floor.items():
            for dep in self.links.get(target, []):
                if floor.get(dep, -1) >= place:
                    yield (f"{target} links {dep}, which the layer table lists above it "
                           "(a target links only the targets below it)")

    def run(self):
        self.faults += self.upward_links()
        for target, where in self.entries:
            self.check_entry(target, where)
        for path in self.unchecked_files():
            self.faults.append(f"{path} is built by no target the layer table lists")
        return self.faults


def main(table, source_root):
    return report("layer check", Checker(table, source_root).run())


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
