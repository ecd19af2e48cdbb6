#!/usr/bin/env python3
"""The desktop scenario of the Edit Object sheet: the sheet the command opens takes the
keyboard from the Composer's main window.

The sheet is a tool window. A window manager does not activate such a window when it is
mapped (offscreen runs activate every window shown, so only a real window manager shows
this): unless the program asks for it, keys and F1 go on to the main window.

    edit_object_keyboard.py --installed PREFIX edit-object-keyboard

Runs like the scenarios of desktop_suite.py, whose helpers it uses.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_suite as suite  # noqa: E402


def active_window():
    """The window the window manager has made active; None when there is none."""
    out = suite.x("xdotool", "getactivewindow", check=False).strip()
    return int(out) if out.isdigit() else None


def drawn(rgb):
    """Whether a grabbed area shows more than two colours: a template, not the empty list."""
    return len({rgb[i:i + 3] for i in range(0, len(rgb), 3)}) > 2


def edit_object_keyboard(options):
    """Edit > Edit Object on a placed logo: its sheet becomes the active window."""
    with suite.session(options) as s:
        composer = s.composer("picture.png")
        # The gallery draws its templates after the window is shown.
        left, top = suite.FIRST_LOGO_TEMPLATE
        suite.wait_for("the gallery's first logo template to be drawn",
                       lambda: drawn(suite.grab(composer.window, (left - 30, top - 30, 60, 60))))
        suite.x("xdotool", "windowactivate", "--sync", str(composer.window))
        # A double click on a template puts its object on the canvas, selected.
        suite.x("xdotool", "mousemove", "--window", str(composer.window),
                *map(str, suite.FIRST_LOGO_TEMPLATE), "click", "--repeat", "2", "1")
        composer.wait_title("the logo placed from the gallery",
                            lambda t: t.startswith("picture.png*"))
        composer.menu("e", "o")  # Edit > Edit Object...
        sheet = composer.wait_box("the Edit Object sheet")
        name = suite.title(sheet)
        try:
            suite.wait_for(f"the sheet {name!r} to be the active window",
                           lambda: active_window() == sheet)
        except suite.Failure as failure:
            now = active_window()
            held = "the main window" if now == composer.window else \
                suite.title(now) if now else "no window"
            raise suite.Failure(f"{failure}; {held} is active") from None
        print(f"the sheet {name!r} is the active window")


if __name__ == "__main__":
    suite.SCENARIOS["edit-object-keyboard"] = edit_object_keyboard
    sys.exit(suite.main())
