#!/usr/bin/env python3
"""Fails when a target links a target above it or one the table does not list, when a
target's compiles read a header of a target it does not link, when a target's include
folders let the compiler find more than the headers of what it links, or when a C or C++
file is built by no target.

    check_layers.py <build folder> <source folder>

Reads what the build wrote and what the compiler read, never the text of the sources:
- the layer table (layers.txt): a line per registered folder, in the order the folders are
  registered, with its target and what the target links as the build links it (what
  generator expressions name, evaluated for the target, in layer_links/<target>). A target's
  floor is the place of its first line: it links only targets listed before it, and every
  target it links is listed but outside libraries (a name with "::" or a path or flag) and
  the resource objects Qt adds to a listed target. Only the tests, benchmarks and fuzz
  targets (and helper programs in their folders) link the static twin of the library;
- the source table (target_sources.txt): each target's sources, the files it compiles;
- the compiler's own list of the files each compile read (`ninja -t deps`), however an
  include was written (through a macro, continued with a backslash, with no space, from a
  file of any kind), and without what the preprocessor dropped;
- the compile commands (compile_commands.json): the include folders of each compile.

A header belongs to the target whose folder holds it. A target may read the headers of the
targets it reaches by links; a library that exports a set of public headers (a folder below
build/include/public) is a wall: a target that links it reads those alone, not its own
folder's other headers nor those of what it links. Only the library's own tests,
benchmarks and fuzz targets, those that link it and no other target of ours, read its
internals and those of what it links (the image library's own tests read its internals
through its static twin instead). A product target reads no file of tests/, bench/ or fuzz/ and no
header of a folder no target builds; a target reads Qt's headers only when it reaches Qt.
Every include folder of a target's compiles lies
outside the project (the system's, an outside library's) or below build/include, and holds
links to single headers of what the target reaches alone: no link to a folder, which would
let "x/../../y" reach any file. A target that the default build compiles but whose compiles
the build has not recorded yet fails the check until it is built.
"""
import json
import os
import re
import shlex
import subprocess
import sys

from check_report import report

# The files a C or C++ compiler reads: sources and headers.
SOURCES = (".h", ".hh", ".hpp", ".hxx", ".inl", ".inc", ".ipp", ".tcc", ".c", ".cc", ".cpp",
           ".cxx")
COMPILED = (".c", ".cc", ".cpp", ".cxx")
# The static twin of the image library, which puts every folder of it on the include path.
STATIC_TWIN = "quor105_static"
# The shared image library, whose own tests read its internals through the static twin.
LIBRARY = "Quor105"
# Qt's headers, by their folder: <QWidget>, <QtCore/qstring.h> and <qstring.h> alike.
QT_FILE = re.compile(r"/Qt[A-Za-z0-9]*/[^/]+$")
QT_TARGET = "Qt6::"
# The objects Qt adds to a target for its resources (<target>_resources_<n>).
RESOURCES = re.compile(r"(.+)_resources_\d+$")
# The folders of what is not the product: its tests, benchmarks and fuzz targets.
NOT_PRODUCT = ("tests/", "bench/", "fuzz/")
# A compile's object file names its target: <folder>/CMakeFiles/<target>.dir/...
OBJECT_TARGET = re.compile(r"CMakeFiles/([^/]+)\.dir/")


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
                for name in parts[2].split(","):
                    if name and name not in links[target]:
                        links[target].append(name)
    return entries, links


def read_expression_links(folder, links):
    """Adds what the targets' generator expressions name, as the build evaluated them
    (layer_links/<target>: a name a line)."""
    for target in links:
        path = os.path.join(folder, target)
        if os.path.isfile(path):
            with open(path) as named:
                for name in named.read().split():
                    if name not in links[target]:
                        links[target].append(name)


def read_sources(path):
    """Each target's sources, and the targets the default build compiles."""
    sources, built = {}, set()
    with open(path) as table:
        for line in table:
            parts = line.split()
            if len(parts) < 2:
                continue
            sources[parts[0]] = [name for name in (parts[2] if len(parts) > 2 else "").split(",")
                                 if name]
            if parts[1] == "all":
                built.add(parts[0])
    return sources, built


def read_deps(build):
    """The files each target's compiles read, as the compiler opened them."""
    listing = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True,
                             capture_output=True, text=True).stdout
    read, target = {}, None
    for line in listing.splitlines():
        if not line.strip():
            continue
        if not line.startswith(" "):
            match = OBJECT_TARGET.search(line)
            target = match.group(1) if match else None
            continue
        if target:
            path = line.strip()
            read.setdefault(target, set()).add(path if os.path.isabs(path)
                                                else os.path.join(build, path))
    return read


def read_include_folders(build):
    """The include folders of each target's compiles."""
    folders = {}
    with open(os.path.join(build, "compile_commands.json")) as commands:
        for entry in json.load(commands):
            match = OBJECT_TARGET.search(entry.get("output", "") + " " + entry["command"])
            if not match:
                continue
            words = shlex.split(entry["command"])
            found = folders.setdefault(match.group(1), set())
            for i, word in enumerate(words):
                if word in ("-I", "-isystem", "-iquote") and i + 1 < len(words):
                    found.add(words[i + 1])
                elif word.startswith("-I") and len(word) > 2:
                    found.add(word[2:])
    return folders


def is_outside(name):
    return "::" in name or name.startswith(("-", "/"))


def in_folder(path, folder):
    return path == folder or path.startswith(folder + "/")


class Checker:
    def __init__(self, build, source_root):
        self.build = os.path.realpath(build)
        self.root = os.path.realpath(source_root)
        self.entries, self.links = read_layers(os.path.join(build, "layers.txt"))
        read_expression_links(os.path.join(build, "layer_links"), self.links)
        self.sources, self.built = read_sources(os.path.join(build, "target_sources.txt"))
        self.owners = {}
        for target, where in self.entries:
            if not where.endswith(SOURCES) and not where.startswith(NOT_PRODUCT):
                self.owners.setdefault(where, set()).add(target)
        self.places = {}
        for target, where in self.entries:
            self.places.setdefault(target, set()).add(where)
        self.real = {}
        self.reached = {}
        self.public = self.public_sets()
        self.faults = []

    def public_sets(self):
        """The public headers of each wall, as project paths."""
        sets, top = {}, os.path.join(self.build, "include", "public")
        for wall in sorted(os.listdir(top)) if os.path.isdir(top) else []:
            if wall == STATIC_TWIN:
                continue
            found = set()
            for folder, _, names in os.walk(os.path.join(top, wall)):
                for name in names:
                    found.add(self.project_path(os.path.join(folder, name)))
            sets[wall] = found - {None}
        return sets

    def project_path(self, path):
        """The file below the project root a path leads to, or None for one outside it or a
        file the build made."""
        if path not in self.real:
            real = os.path.realpath(path)
            relative = os.path.relpath(real, self.root)
            outside = relative.startswith("..") or in_folder(real, self.build)
            self.real[path] = None if outside or is_build_tree(self.root, relative) else relative
        return self.real[path]

    def inside(self, real):
        return not os.path.relpath(real, self.root).startswith("..")

    def reach(self, target):
        """The targets `target` reaches freely, and the walls it reaches."""
        if target not in self.reached:
            self.reached[target] = self.walk(target)
        return self.reached[target]

    def walk(self, target):
        seen, todo, walls = {target}, [target], set()
        while todo:
            name = todo.pop()
            if name != target and name in self.public:
                walls.add(name)
                continue
            for dep in self.links.get(name, []):
                if dep not in seen:
                    seen.add(dep)
                    todo.append(dep)
        return seen - walls, walls

    def closure(self, target):
        """Every target `target` links, through walls too."""
        seen, todo = {target}, [target]
        while todo:
            for dep in self.links.get(todo.pop(), []):
                if dep not in seen:
                    seen.add(dep)
                    todo.append(dep)
        return seen

    def is_test(self, target):
        return all(where.startswith(NOT_PRODUCT) for where in self.places.get(target, ()))

    def own_wall(self, target):
        """The library with public headers whose own test `target` is: the one target of
        ours it links (the image library's tests read its internals through the static
        twin instead), or None."""
        ours = [dep for dep in self.links.get(target, []) if not is_outside(dep)
                and not RESOURCES.match(dep)]
        if len(ours) == 1 and ours[0] in self.public and ours[0] != LIBRARY:
            return ours[0]
        return None

    def owner_of(self, path):
        return self.owners.get(os.path.dirname(path))

    def check_links(self):
        floor = {}
        for target, _ in self.entries:
            floor.setdefault(target, len(floor))
        for target, place in floor.items():
            for dep in self.links.get(target, []):
                resources = RESOURCES.match(dep)
                if is_outside(dep) or (resources and resources.group(1) in floor):
                    continue
                if dep not in floor:
                    self.faults.append(f"{target} links {dep}, which the layer table does not "
                                       "list")
                elif floor[dep] >= place:
                    self.faults.append(f"{target} links {dep}, which the layer table lists "
                                       "above it (a target links only the targets below it)")
                elif dep == STATIC_TWIN and not self.is_test(target):
                    self.faults.append(f"{target} links {STATIC_TWIN}, which only the tests, "
                                       "benchmarks and fuzz targets link")

    def allowed(self, target, path, free, walls):
        """None when `target` may read the project file `path`, else why not."""
        product = not self.is_test(target)
        if path in self.sources.get(target, ()):
            return None
        if path.startswith(NOT_PRODUCT):
            return ("is a file of the tests, benchmarks or fuzz targets, which no product "
                    "target reads") if product else None
        owners = self.owner_of(path)
        if owners is None:
            return "lies in a folder that no target builds"
        if owners & free:
            return None
        for wall in walls:
            if path in self.public[wall]:
                return None
        own = self.own_wall(target)
        if not product and own and owners & (self.reach(own)[0] | {own}):
            return None
        owner = ", ".join(sorted(owners))
        if owners & self.closure(target):
            return f"belongs to {owner}, and is no public header of what {target} links"
        return f"belongs to {owner}, which {target} does not link"

    def check_reads(self, read):
        for target in sorted(set(self.sources) & self.built):
            compiled = [s for s in self.sources[target] if s.endswith(COMPILED)]
            if compiled and target not in read:
                self.faults.append(f"{target}: the build has recorded no compile of it; build "
                                   "it before the check")
        for target, files in sorted(read.items()):
            if target not in self.sources:
                continue
            free, walls = self.reach(target)
            qt = any(dep.startswith(QT_TARGET) for name in free | walls
                     for dep in self.links.get(name, []))
            qt_fault = False
            for path in sorted(files):
                project = self.project_path(path)
                if project is None:
                    if not qt and not qt_fault and QT_FILE.search(path):
                        qt_fault = True
                        self.faults.append(f"{target} reads Qt's headers "
                                           f"({os.path.basename(path)}), and reaches no Qt")
                    continue
                why = self.allowed(target, project, free, walls)
                if why:
                    self.faults.append(f"{target} reads {project}, which {why}")

    def check_include_folders(self, folders):
        top = os.path.join(self.build, "include")
        for target, found in sorted(folders.items()):
            if target not in self.sources:
                continue
            free, walls = self.reach(target)
            for folder in sorted(found):
                real = os.path.realpath(folder)
                if in_folder(real, top):
                    self.check_link_folder(target, folder, free, walls)
                elif not in_folder(real, self.build) and self.inside(real):
                    # The build's other folders hold what it generates (Qt's, say).
                    self.faults.append(f"{target} includes from {folder}, a folder of the "
                                       "project itself rather than of links to its headers")

    def check_link_folder(self, target, folder, free, walls):
        for parent, dirs, names in os.walk(folder):
            for name in dirs:
                if os.path.islink(os.path.join(parent, name)):
                    self.faults.append(f"{target} includes from {folder}, which links the "
                                       f"folder {os.path.join(parent, name)}")
            for name in names:
                project = self.project_path(os.path.join(parent, name))
                if project is not None:
                    why = self.allowed(target, project, free, walls)
                    if why:
                        self.faults.append(f"{target} can include {project}, which {why}")

    def check_built(self, read):
        compiled = set().union(set(), *self.sources.values())
        # A target this configuration does not make (a peer benchmark, say) is known only
        # by the file it was registered with.
        compiled |= {where for target, where in self.entries
                     if where.endswith(SOURCES) and target not in self.sources}
        registered = {os.path.dirname(where) if where.endswith(SOURCES) else where
                      for _, where in self.entries}
        read_files = {self.project_path(p) for files in read.values() for p in files}
        for folder, dirs, names in os.walk(self.root):
            # Git's own folder and build trees (a CMake cache) hold no source of the project.
            dirs[:] = sorted(d for d in dirs if d != ".git" and not os.path.isfile(
                os.path.join(folder, d, "CMakeCache.txt")))
            relative = os.path.relpath(folder, self.root)
            for name in sorted(names):
                path = os.path.normpath(os.path.join(relative, name))
                if not name.endswith(SOURCES) or path in compiled:
                    continue
                if name.endswith(COMPILED) or not (os.path.dirname(path) in registered
                                                   or path in read_files):
                    self.faults.append(f"{path} is built by no target the layer table lists")

    def run(self):
        self.check_links()
        read = read_deps(self.build)
        self.check_reads(read)
        self.check_include_folders(read_include_folders(self.build))
        self.check_built(read)
        return self.faults


def is_build_tree(root, relative):
    """Whether a project path lies in a build tree (a folder with a CMake cache)."""
    parts = relative.split(os.sep)
    for i in range(1, len(parts)):
        if os.path.isfile(os.path.join(root, *parts[:i], "CMakeCache.txt")):
            return True
    return False


def main(build, source_root):
    return report("layer check", Checker(build, source_root).run())


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
