#!/usr/bin/env python3
"""Fails when a target links a target above it or one the table does not list, or when a
source file includes a header of a target that its own target does not link.

Reads the table CMake writes (target, folder or single source file, and the targets it links
as CMake records them), in which each target's floor is the place of its first line: a
target links only targets listed before it, and every target it links is listed but outside
libraries (a name with "::", such as Qt's) and the resource objects Qt adds to a listed
target. It follows the links through to every target an entry may reach, and checks each
include of each entry's files against it: quoted includes as the compiler finds them (beside
the including file first, so relative paths such as "../x/y.h" count), and bracketed ones
from the project's include folders. A target that links the shared image library reaches
what lies below it (the library's folders and the libraries of our own they link) only
through its public headers, those the umbrella header quor105.h lists; the library's own
tests, benchmarks and fuzz targets link its folders through the static library instead. A
header belongs to the target whose folder holds it; a product header (anything outside
tests/, bench/ and fuzz/) in a folder no target builds is a fault, while a header of those
three folders (a fixture of the tests, a helper of the benchmarks or fuzz targets) is checked
as part of every file that includes it. A product file includes nothing from those three
folders, however the include is written. A Qt header is included only by a target that
reaches Qt, and in the toolkit only by a target that links Qt itself. Every C or C++ file
of the project must be checked, in whatever folder (but .git and build trees): one that no
entry reaches is a fault too. Includes the preprocessor drops for certain (inside `#if 0`,
up to its `#else`, `#elif` or `#endif`) do not count.
"""
import os
import re
import sys

from check_report import report

INCLUDE = re.compile(r'^\s*#\s*include\s+(["<])([^">]+)[">]', re.M)
ROOTS = ("", "imagelib/", "extlib/", "tests/")
# The files a C or C++ compiler reads: sources and headers.
SOURCES = (".h", ".hh", ".hpp", ".hxx", ".inl", ".inc", ".ipp", ".c", ".cc", ".cpp", ".cxx")
# The shared image library: what lies below it is reached through its public headers only.
LIBRARY = "Quor105"
# Qt's headers: a class (<QWidget>) or a module's file (<QtCore/qstring.h>).
QT_HEADER = re.compile(r"Qt\w*/|Q[A-Za-z0-9]+$")
QT_TARGET = "Qt6::"
# Folders whose targets include Qt only when they link it themselves, not through the
# platform layer below them.
QT_BY_OWN_LINK = "toolkit"
# The objects Qt adds to a target for its resources (<target>_resources_<n>).
RESOURCES = re.compile(r"(.+)_resources_\d+$")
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


def walk(start, links, stop):
    """Every target reached from `start` by links, not following the links of `stop`."""
    seen, todo = set(start), list(start)
    while todo:
        name = todo.pop()
        if name in stop:
            continue
        for dep in links.get(name, []):
            if dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen


def reachable(target, links):
    """The targets `target` reaches without passing through the shared library, and those it
    reaches only through it (whose headers it may include when they are public)."""
    direct = walk({target}, links, {LIBRARY} - {target})
    return direct, walk(direct & {LIBRARY}, links, set()) - direct


def links_qt(targets):
    return any(name.startswith(QT_TARGET) for name in targets)


def in_folder(path, folder):
    return path == folder or path.startswith(folder + "/")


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
        direct, through = reachable(target, self.links)
        if in_folder(where, QT_BY_OWN_LINK):
            qt = None if links_qt(self.links[target]) else "link itself"
        else:
            qt = None if links_qt(direct) else "reach"
        rules = (target, direct, through, qt)
        for path in files_of(where, self.root):
            self.check_file(path, rules, path, set())

    def check_file(self, path, rules, origin, visiting):
        target, direct, through, qt = rules
        self.checked.add(path)
        visiting.add(path)
        with open(os.path.join(self.root, path), errors="replace") as source:
            text = source.read()
        for kind, include in INCLUDE.findall(live_text(text)):
            header = resolve(kind, include, path, self.root)
            where = f"{path}: {include}" + ("" if path == origin else f" (through {origin})")
            if header is None:
                if qt and QT_HEADER.match(include):
                    self.faults.append(f"{where} is a Qt header, which {target} does not {qt}")
                continue
            owners = self.owners.get(os.path.dirname(header))
            if not origin.startswith(NOT_PRODUCT) and header.startswith(NOT_PRODUCT):
                self.faults.append(f"{where} is a file of the tests, benchmarks or fuzz "
                                   "targets, which no product file includes")
            elif owners is None and not header.startswith(NOT_PRODUCT):
                self.faults.append(f"{where} lies in a folder that no target builds")
            elif owners is None:
                if header not in visiting:
                    self.check_file(header, rules, origin, visiting)
            elif owners & direct:
                continue
            elif not owners & through:
                owner = ", ".join(sorted(owners))
                self.faults.append(f"{where} belongs to {owner}, which {target} does not link")
            elif header not in self.public:
                self.faults.append(f"{where} is not a public header of the image library")
        visiting.discard(path)

    def unchecked_files(self):
        for folder, dirs, names in os.walk(self.root):
            # Git's own folder and build trees (a CMake cache) hold no source of the project.
            dirs[:] = sorted(d for d in dirs if d != ".git" and not os.path.isfile(
                os.path.join(folder, d, "CMakeCache.txt")))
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
                resources = RESOURCES.match(dep)
                if "::" in dep or (resources and resources.group(1) in floor):
                    continue
                if dep not in floor:
                    yield (f"{target} links {dep}, which the layer table does not list")
                elif floor[dep] >= place:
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
