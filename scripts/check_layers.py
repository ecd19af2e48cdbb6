#!/usr/bin/env python3
"""Fails when a source file includes a header of a target that its own target does not link.

Reads the table CMake writes (target, folder, linked targets), follows the links through
to every target a folder may reach, and checks each quoted include of each folder's files
against it. Outside the image library, headers of the image library may be included only
when the umbrella header quor105.h includes them: the rest are the library's own.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ROOTS = ("", "imagelib/", "extlib/")


def read_layers(path):
    folders, links = {}, {}
    with open(path) as table:
        for line in table:
            parts = line.split()
            if not parts:
                continue
            target, folder = parts[0], parts[1]
            folders[folder] = target
            links[target] = parts[2].split(",") if len(parts) > 2 else []
    return folders, links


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
        return {"imagelib/" + h for h in INCLUDE.findall(umbrella.read())}


def owner_of(include, folders, source_root):
    for root in ROOTS:
        path = root + include
        if os.path.exists(os.path.join(source_root, path)):
            return path, folders.get(os.path.dirname(path))
    return None, None


def main(table, source_root):
    folders, links = read_layers(table)
    public = public_headers(source_root)
    faults = []
    for folder, target in sorted(folders.items()):
        allowed = reachable(target, links)
        directory = os.path.join(source_root, folder)
        for name in sorted(os.listdir(directory)):
            if not name.endswith((".h", ".cpp")):
                continue
            with open(os.path.join(directory, name)) as source:
                text = source.read()
            for include in INCLUDE.findall(text):
                path, owner = owner_of(include, folders, source_root)
                if owner is None:
                    continue
                where = f"{folder}/{name}: {include}"
                if owner not in allowed:
                    faults.append(f"{where} belongs to {owner}, which {target} does not link")
                elif (path.startswith("imagelib/") and not folder.startswith("imagelib/")
                      and path not in public):
                    faults.append(f"{where} is not a public header of the image library")
    for fault in faults:
        print(fault)
    print(f"layer check: {len(folders)} folders, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
