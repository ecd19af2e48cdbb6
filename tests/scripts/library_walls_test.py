#!/usr/bin/env python3
"""Fails when a program that links the shared image library alone can include a header that
is not one of the library's public headers: a header of one of its folders or of the
libraries below it (libzub, FlashPix, Photo CD) or beside it (the image alias library).

    library_walls_test.py <build folder> <source folder>

Each include is preprocessed with the very command the build compiles quor105_consumer.cpp
with (a file that includes quor105.h, in a target that links Quor105 alone): it must fail
because the header is not found. The same command with the source folders added must find
the header, so that a failure for any other reason does not pass for a wall.
"""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import tempfile

CONSUMER = "quor105_consumer.cpp"
# Where each folder's headers are included from: the library's below imagelib/, those of
# the libraries of our own below extlib/.
HEADER_ROOTS = [("imagelib", "imagelib"), ("extlib/zub", "extlib"), ("extlib/fpx", "extlib"),
                ("extlib/pcdlib", "extlib"), ("extlib/ulm100", "extlib")]


def consumer_command(build):
    with open(os.path.join(build, "compile_commands.json")) as commands:
        for entry in json.load(commands):
            if entry["file"].endswith(CONSUMER):
                words = shlex.split(entry["command"])
                break
        else:
            sys.exit(f"{CONSUMER} is not in the build's compile commands")
    if os.path.basename(words[0]) == "ccache":
        words = words[1:]
    kept, skip = [], False
    for word in words:
        if skip:
            skip = False
        elif word in ("-o", "-c"):
            skip = True
        elif not word.endswith(CONSUMER):
            kept.append(word)
    return kept + ["-E", "-o", os.devnull]


def public_headers(build):
    root = os.path.join(build, "include", "public", "Quor105")
    return {os.path.relpath(os.path.join(folder, name), root)
            for folder, _, names in os.walk(root) for name in names}


def internal_headers(source, public):
    for folder, base in HEADER_ROOTS:
        for parent, _, names in os.walk(os.path.join(source, folder)):
            for name in sorted(names):
                if name.endswith(".h"):
                    path = os.path.join(parent, name)
                    include = os.path.relpath(path, os.path.join(source, base))
                    if include not in public:
                        yield include


def preprocess(command, include, scratch):
    probe = os.path.join(scratch, include.replace("/", "_") + ".cpp")
    with open(probe, "w") as out:
        out.write(f'#include "{include}"\n')
    done = subprocess.run(command + [probe], capture_output=True, text=True, cwd=scratch)
    return done.returncode, done.stderr


def check(include, command, widened, scratch):
    status, printed = preprocess(command, include, scratch)
    if status == 0:
        return f"a program that links Quor105 alone includes {include}"
    if include not in printed or ("No such file" not in printed and "not found" not in printed):
        return f"{include} failed for another reason than a missing header:\n{printed}"
    status, printed = preprocess(widened, include, scratch)
    if status != 0:
        return f"{include} is not found even with the source folders added:\n{printed}"
    return None


def main(build, source):
    source = os.path.abspath(source)
    command = consumer_command(build)
    public = public_headers(build)
    if "quor105.h" not in public:
        return print(f"no public include folder of Quor105 in {build}") or 1
    widened = command + [f"-I{source}/imagelib", f"-I{source}/extlib"]
    headers = list(internal_headers(source, public))
    with tempfile.TemporaryDirectory() as scratch, \
            concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        faults = [f for f in pool.map(lambda h: check(h, command, widened, scratch), headers) if f]
    for fault in faults:
        print(fault)
    print(f"{len(headers)} headers that are not public, {len(faults)} reached")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
