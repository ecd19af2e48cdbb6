#!/usr/bin/env python3
"""Desktop scenarios of where the keyboard goes as a new user meets the Composer: after a
drag from the gallery onto the canvas, after a zoom, and around the Logo Wizard's controls.

    new_user_keys.py --installed PREFIX SCENARIO

Runs like the scenarios of desktop_suite.py, whose helpers it uses.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_suite as suite  # noqa: E402

# Where the gallery's first logo template is dropped in a fresh Composer's main window, an
# area of the canvas around it that shows the dropped logo, and one within the logo's text,
# where no selection handles are drawn (the object below is selected once the logo goes).
DROP_AT = (480, 200)
AROUND_DROP = (380, 130, 260, 160)
IN_LOGO = (445, 185, 60, 25)
# The gallery's Other page, which opens on the installed sample pictures, and the first of
# them (day.png) in its file list.
OTHER_TAB = (309, 690)
FIRST_SAMPLE = (66, 365)


def drawn(rgb):
    """Whether a grabbed area shows more than two colours: a template, not the empty list."""
    return len({rgb[i:i + 3] for i in range(0, len(rgb), 3)}) > 2


def drag(window, start, end):
    """Drags with the left button from `start` to `end` (points of the window), in steps, as
    a hand does: the drag starts once the pointer has moved a little."""
    suite.x("xdotool", "mousemove", "--window", str(window), *map(str, start))
    suite.x("xdotool", "mousedown", "1")
    steps = 12
    for n in range(1, steps + 1):
        point = [a + (b - a) * n // steps for a, b in zip(start, end)]
        suite.x("xdotool", "mousemove", "--window", str(window), *map(str, point))
        time.sleep(0.1)
    time.sleep(0.3)
    suite.x("xdotool", "mouseup", "1")


def drop(composer, start, what):
    """Drags from `start` in the gallery onto the canvas; waits for the drop to show there."""
    before = suite.grab(composer.window, AROUND_DROP)
    drag(composer.window, start, DROP_AT)
    suite.wait_for(f"{what} dropped on the canvas",
                   lambda: suite.grab(composer.window, AROUND_DROP) != before)
    suite.wait_settled([composer], "the Composer after the drop")


def drop_logo(composer, what):
    """Drags the gallery's first logo template onto the canvas."""
    drop(composer, suite.FIRST_LOGO_TEMPLATE, f"the {what} logo")


def no_box(composer, what):
    """No question or message opens within two seconds."""
    time.sleep(2)
    boxes = [w for w in suite.visible_windows(composer.pid) if w != composer.window]
    if boxes:
        raise suite.Failure(f"{what} opened {suite.title(boxes[0])!r}")


def gallery_drop_keys(options):
    """After a drop from the gallery the canvas has the keys: Shift+Right moves the dropped
    logo, Delete removes it without a question, and Ctrl+X cuts the next one dropped."""
    with suite.session(options) as s:
        composer = s.composer("picture.png")
        left, top = suite.FIRST_LOGO_TEMPLATE
        suite.wait_for("the gallery's first logo template to be drawn",
                       lambda: drawn(suite.grab(composer.window, (left - 30, top - 30, 60, 60))))
        suite.wait_settled([composer], "the starting Composer")
        suite.x("xdotool", "windowactivate", "--sync", str(composer.window))
        empty = suite.grab(composer.window, IN_LOGO)
        drop_logo(composer, "first")
        composer.wait_title("the dropped logo", lambda t: t.startswith("picture.png*"))

        dropped = suite.grab(composer.window, AROUND_DROP)
        suite.keys(composer.window, "shift+Right")
        suite.wait_for("Shift+Right to move the dropped logo",
                       lambda: suite.grab(composer.window, AROUND_DROP) != dropped)
        suite.keys(composer.window, "Delete")
        no_box(composer, "Delete after the drop")
        suite.wait_for("Delete to remove the dropped logo from the canvas",
                       lambda: suite.grab(composer.window, IN_LOGO) == empty)

        drop_logo(composer, "second")
        suite.keys(composer.window, "ctrl+x")
        suite.wait_for("Ctrl+X to cut the dropped logo",
                       lambda: suite.grab(composer.window, IN_LOGO) == empty)

        # A picture file dragged from the Other page: Delete removes the dropped object and
        # never asks to delete the file.
        suite.click_at(composer.window, OTHER_TAB)
        sample = os.path.join(options.installed, "sample", "day.png")
        if not os.path.isfile(sample):
            raise suite.Failure(f"{sample} is not installed")
        suite.wait_for("the Other page's first picture to be drawn",
                       lambda: drawn(suite.grab(composer.window, (*FIRST_SAMPLE, 20, 20))))
        drop(composer, FIRST_SAMPLE, "day.png")
        suite.keys(composer.window, "Delete")
        no_box(composer, "Delete after day.png was dropped")
        suite.wait_for("Delete to remove the dropped picture from the canvas",
                       lambda: suite.grab(composer.window, IN_LOGO) == empty)
        print("after each drop the keys moved, deleted and cut the dropped object")


def zoom_title(options):
    """The title keeps the mark of unsaved work through a zoom and back."""
    with suite.session(options) as s:
        composer = s.composer("picture.png")
        suite.wait_settled([composer], "the starting Composer")
        suite.modify(composer)
        suite.keys(composer.window, "ctrl+equal")
        composer.wait_title("the zoomed title", lambda t: "(x 2)" in t)
        if not composer.title().startswith("picture.png*"):
            raise suite.Failure(f"the zoomed title lost the mark: {composer.title()!r}")
        suite.keys(composer.window, "ctrl+0")
        composer.wait_title("the title at actual size", lambda t: "(x" not in t)
        if not composer.title().startswith("picture.png*"):
            raise suite.Failure(f"the title at actual size lost the mark: {composer.title()!r}")
        print(f"the title kept its mark: {composer.title()!r}")


def wizard_tab(options):
    """Tab goes around the Logo Wizard's controls on each page: every press moves the focus
    somewhere the window shows, never to a stop that holds it out of sight."""
    with suite.session(options) as s:
        composer = s.composer("picture.png")
        suite.wait_settled([composer], "the starting Composer")
        suite.x("xdotool", "windowactivate", "--sync", str(composer.window))
        suite.click_at(composer.window, suite.LOGO_WIZARD_BUTTON)
        wizard = composer.wait_box("the Logo Wizard")
        suite.x("xdotool", "windowactivate", "--sync", str(wizard))
        suite.x("xdotool", "type", "--delay", "20", "Ab")
        _, _, width, height = suite.geometry(wizard)
        whole = (0, 0, width, height)
        for page in ("Text and Font", "Color", "Outline", "Logo Effect"):
            suite.wait_for(f"the wizard's page {page!r} (now {suite.title(wizard)!r})",
                           lambda: suite.title(wizard) == f"Logo Wizard ({page})")
            time.sleep(1)
            seen = [suite.grab(wizard, whole)]
            for press in range(1, 25):
                suite.keys(wizard, "Tab")
                seen.append(suite.grab(wizard, whole))
                # The text box's caret blinks: a focus that stays put shows the same picture
                # at least twice in three presses.
                if len(seen) >= 4 and len(set(seen[-4:])) == 1:
                    raise suite.Failure(f"on the page {page!r} Tab {press} left the focus "
                                        "where the window shows nothing change")
            if page != "Logo Effect":
                suite.keys(wizard, "alt+n")
        suite.keys(wizard, "Escape")
        composer.wait_no_box("the Logo Wizard")
        print("Tab went around every page of the Logo Wizard")


NEW_SCENARIOS = {"gallery-drop-keys": gallery_drop_keys, "zoom-title": zoom_title,
                 "wizard-tab": wizard_tab}

if __name__ == "__main__":
    suite.SCENARIOS.update(NEW_SCENARIOS)
    sys.exit(suite.main())
