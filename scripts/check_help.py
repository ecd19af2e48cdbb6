#!/usr/bin/env python3
"""Fails when a help context that a program passes to the help service has no page.

Each program has its manual below help/<book>/: one Markdown page per help context, named
after the context in lowercase hexadecimal ("2008d-new-canvas.md"), with contents.md and
index.md. The contexts are read from the program's sources in the forms the code gives
them: a context written out (0x2008D), the help base plus a number (0x20000 + 141,
kHelpContextBase + 128, kAnmHelpContextBase + 128), a dialog's template constant
(kTemplateId = 137, kTemplate = 213), and the dialog column of the effect table's rows
(row<kroEffectBlur>(2, "Blur", kPageEffect, 301, ...)), whose templates the effect dialogs
take and register under. A WinHelp call whose argument is in none of
these forms fails the check, so that a new way of naming a context cannot slip past it.

The manual itself is checked too: every page is reached from the contents, every link
names a page of the book, every icon names a picture of the program's icons, and (given
the build's picture folder) every dialog picture was made.

usage: check_help.py <source dir> [<built help dir>]
"""
import os
import re
import sys

BOOKS = {
    "composer": {"sources": ["composer", "toolkit"], "icons": "composer/res/icons"},
    "animator": {"sources": ["animator", "toolkit"], "icons": "animator/res/icons"},
}
HEX = re.compile(r"\b0x(2[0-9A-Fa-f]{4})\b")
BASE_PLUS = re.compile(r"\b(?:0x20000|k\w*HelpBase|k\w*HelpContextBase)\s*\+\s*(\d+)\b")
TEMPLATE = re.compile(r"\bk\w*Template(?:Id)?\s*=\s*(\d+)\s*;")
EFFECT_ROW = re.compile(r'\brow<\s*kro\w+[^>]*>\(\s*\d+,\s*"[^"]*",\s*\w+,\s*(\d+)\b')
WINHELP = re.compile(r"\bWinHelp\(\s*([^,;]*?)\s*(?:,[^;]*)?\)\s*;")
KNOWN_ARGUMENT = re.compile(
    r"^(?:0x2[0-9A-Fa-f]{4}|(?:0x20000|k\w*HelpBase|k\w*HelpContextBase)\s*\+\s*\w+"
    r"|\w*[Hh]elp_?[Cc]ontext\w*(?:\(\))?|data)$")
LINK = re.compile(r"\]\(([^)\s]+)\)")


def sources(root, folders):
    for folder in folders:
        for base, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if name.endswith((".cpp", ".h")):
                    yield os.path.join(base, name)


def contexts_of(root, book, problems):
    found = {}
    for path in sources(root, BOOKS[book]["sources"]):
        text = open(path, encoding="utf-8").read()
        where = os.path.relpath(path, root)
        for match in HEX.finditer(text):
            if match.group(1) != "20000":
                found.setdefault(int(match.group(1), 16), where)
        for pattern in (BASE_PLUS, TEMPLATE, EFFECT_ROW):
            for match in pattern.finditer(text):
                if int(match.group(1)):
                    found.setdefault(0x20000 + int(match.group(1)), where)
        for match in WINHELP.finditer(text):
            if not KNOWN_ARGUMENT.match(match.group(1)):
                line = text.count("\n", 0, match.start()) + 1
                problems.append(f"{where}:{line}: cannot tell the help context of "
                                f"WinHelp({match.group(1)}); give it as 0x20000 + a template id "
                                "or as a constant")
    return found


def page_of(folder, context):
    name = f"{context:x}"
    for entry in sorted(os.listdir(folder)):
        if entry == name + ".md" or (entry.startswith(name + "-") and entry.endswith(".md")):
            return entry
    return None


def check_manual(root, book, folder, built, problems):
    pages = sorted(p for p in os.listdir(folder) if p.endswith(".md"))
    for needed in ("contents.md", "index.md"):
        if needed not in pages:
            problems.append(f"help/{book}: {needed} is missing")
    links = {}
    for page in pages:
        text = open(os.path.join(folder, page), encoding="utf-8").read()
        links[page] = set()
        for target in LINK.findall(text):
            if target.startswith(("http://", "https://", "mailto:")):
                continue
            if target.startswith("qrc:/icons/"):
                icon = os.path.join(root, BOOKS[book]["icons"], target[len("qrc:/icons/"):])
                if not os.path.isfile(icon):
                    problems.append(f"help/{book}/{page}: no icon {target}")
                continue
            if target.startswith("pictures/"):
                if built and not os.path.isfile(os.path.join(built, book, target)):
                    problems.append(f"help/{book}/{page}: the build made no {target}")
                continue
            name = target.split("#")[0]
            if name and not os.path.isfile(os.path.join(folder, name)):
                problems.append(f"help/{book}/{page}: the link {target} names no page")
            elif name:
                links[page].add(name)
    reached, todo = set(), ["contents.md"]
    while todo:
        page = todo.pop()
        if page in reached or page not in links:
            continue
        reached.add(page)
        todo.extend(links[page])
    for page in pages:
        if page not in reached:
            problems.append(f"help/{book}/{page}: not reached from the contents")


def main():
    root = sys.argv[1]
    built = sys.argv[2] if len(sys.argv) > 2 else None
    problems = []
    for book in BOOKS:
        folder = os.path.join(root, "help", book)
        if not os.path.isdir(folder):
            problems.append(f"help/{book} is missing")
            continue
        for context, where in sorted(contexts_of(root, book, problems).items()):
            if not page_of(folder, context):
                problems.append(f"help/{book}: no page {context:x}-*.md for the context "
                                f"0x{context:X} that {where} passes")
        check_manual(root, book, folder, built, problems)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
