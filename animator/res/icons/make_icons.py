#!/usr/bin/env python3
"""Writes the animator's toolbar and start-up pictures (one 16 x 16 SVG per command) and its two
toolbar resources, 128 (standard) and 136 (play), as little-endian 16-bit words: version,
image width, image height, count, commands with 0 for a separator. Run it after changing
a picture or a toolbar; the output is kept in the tree beside it."""

import importlib.util
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The drawing helpers and colours are the composer's, so both programs' pictures match.
_spec = importlib.util.spec_from_file_location(
    "composer_icons", os.path.join(HERE, "..", "..", "..", "composer", "res", "icons",
                                   "make_icons.py"))
_composer = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_composer)
INK, BLUE, PAPER, RED, GREEN, YELLOW = (_composer.INK, _composer.BLUE, _composer.PAPER,
                                        _composer.RED, _composer.GREEN, _composer.YELLOW)
line, rect, path, page = _composer.line, _composer.rect, _composer.path, _composer.page
FILM = "#6a4aa8"


def film(x=1.5, y=3.5, w=13, h=9):
    """A strip of film: the animator's mark for a frame."""
    holes = "".join(rect(x + 1 + i * 3, y + 1, 1.2, 1.2, fill=INK, stroke="none", rx=0.2)
                    + rect(x + 1 + i * 3, y + h - 2.2, 1.2, 1.2, fill=INK, stroke="none", rx=0.2)
                    for i in range(int(w // 3) + 1) if x + 1 + i * 3 + 1.2 < x + w)
    return rect(x, y, w, h, fill=FILM) + rect(x + 2, y + 2.5, w - 4, h - 5, fill="#d8ccf0") + holes


def triangle(points, fill):
    return path("M" + " L".join(f"{x} {y}" for x, y in points) + "z", fill=fill, width=1)


# The standard commands the composer also has keep the composer's pictures.
SHARED = (57600, 57601, 57603, 57635, 57634, 57637, 57643, 57644)

ICONS = {command: _composer.ICONS[command] for command in SHARED}
ICONS.update({
    32824: film(1.5, 1.5, 10, 8) + rect(8.5, 8.5, 6, 6, fill=BLUE)
           + rect(10, 8.5, 3, 2, fill=PAPER, rx=0),  # Save Frame
    32812: path("M3 14l8-8", width=1.6) + path("M11 2l.8 2.2 2.2.8-2.2.8-.8 2.2-.8-2.2-2.2-.8"
                                                 " 2.2-.8z", fill=YELLOW, width=0.8),  # Wizard
    57632: film() + line(4, 5, 12, 11, RED, 2) + line(12, 5, 4, 11, RED, 2),  # Delete
    32814: film(0.5, 1.5, 11, 8) + film(4.5, 6.5, 11, 8),  # Duplicate
    32793: film(1.5, 5.5, 13, 9) + line(8, 1, 8, 6, GREEN, 1.6)
           + path("M6 4l2 2 2-2", stroke=GREEN, width=1.4),  # Insert Image
    32796: path("M2.5 2.5h11v8h-6l-3 3v-3h-2z", fill="#fff6c8")
           + line(4.5, 5, 11.5, 5, INK, 1) + line(4.5, 7.5, 9.5, 7.5, INK, 1),  # Insert Comments
    32807: film(1.5, 1.5, 13, 9) + rect(6.5, 8.5, 8, 6, fill=PAPER)
           + line(8, 10.5, 13, 10.5, INK, 1) + line(8, 12.5, 12, 12.5, INK, 1),  # Properties
    32825: rect(3.5, 3.5, 9, 9, fill="none", stroke=BLUE)
           + "".join(rect(x, y, 2, 2, fill=PAPER, stroke=BLUE, rx=0)
                     for x in (2.5, 11.5) for y in (2.5, 11.5))
           + line(6, 8, 10, 8, INK, 1) + line(8, 6, 8, 10, INK, 1),  # Move/Resize
    32800: film(1.5, 1.5, 8, 7) + film(6.5, 7.5, 8, 7)
           + path("M10 3.5q3 0 3 3", stroke=GREEN, width=1.3),  # Add Animation Effect
    32775: "".join(rect(2.5, y, 11, 2.5, fill=PAPER if y != 6.5 else "#e6efff")
                   for y in (2.5, 6.5, 10.5)),  # Show list
    32776: "".join(rect(x, y, 5, 5, fill="#d8ccf0") for x in (2, 9) for y in (2, 9)),  # Thumbnails
    32846: page(2.5, 1.5) + path("M9 9l5 5M14 10v4h-4", stroke=BLUE, width=1.4),  # Drag Starter
    32777: triangle([(4, 2.5), (13, 8), (4, 13.5)], GREEN),  # Start
    32778: rect(3.5, 3.5, 9, 9, fill=RED),  # Stop
    32786: rect(1.5, 7, 13, 2, fill="#cccccc"),  # slider place
    32779: rect(2.5, 3, 2, 10, fill=INK, rx=0) + triangle([(13, 3), (5, 8), (13, 13)], BLUE),
    32780: triangle([(12, 3), (4, 8), (12, 13)], BLUE),  # Previous
    32781: triangle([(4, 3), (12, 8), (4, 13)], BLUE),  # Next
    32782: rect(11.5, 3, 2, 10, fill=INK, rx=0) + triangle([(3, 3), (11, 8), (3, 13)], BLUE),
    # The start-up dialog's buttons.
    162: film(1.5, 5.5, 9, 8) + path("M8 14l6-6", width=1.4)
         + path("M12 1.5l.7 1.8 1.8.7-1.8.7-.7 1.8-.7-1.8-1.8-.7 1.8-.7z", fill=YELLOW,
                width=0.7),  # Animation Wizard
    163: film(1.5, 3.5, 13, 9) + line(11, 10, 15, 10, GREEN, 1.6)
         + line(13, 8, 13, 12, GREEN, 1.6),  # New
    164: path("M1.5 4.5h5l1 1.5h6.5v7.5h-12.5z", fill=YELLOW) + film(5, 7, 9, 6),  # Open
    165: path("M1.5 4.5h5l1 1.5h6.5v7.5h-12.5z", fill=YELLOW) + film(5, 7, 9, 6)
         + '<circle cx="12.5" cy="3.5" r="2.5" fill="#3a9a48" stroke="none"/>',  # Sample
    # The Making Transition dialog: the kind list's marks for effect kinds and the others,
    # the arrows between its three pictures, and starting and stopping its preview.
    181: path("M8 1.5l1.6 4.3 4.4.2-3.5 2.8 1.2 4.3L8 10.6l-3.7 2.5 1.2-4.3L2 6l4.4-.2z",
              fill=YELLOW),  # effect kind
    182: rect(1.5, 3.5, 6, 9, fill=FILM) + rect(8.5, 3.5, 6, 9, fill="#d8ccf0"),  # other kinds
    185: path("M2 8h10", stroke=BLUE, width=2) + triangle([(10, 3.5), (14.5, 8), (10, 12.5)], BLUE),
    186: triangle([(4, 2.5), (13, 8), (4, 13.5)], GREEN),  # start the preview
    187: rect(3.5, 3.5, 9, 9, fill=RED),  # stop the preview
})


def placed(cell):
    """A screen with a small picture in one cell of the 3 x 3 placement grid."""
    x, y = 2.5 + (cell % 3) * 3.5, 2.5 + (cell // 3) * 3.5
    return rect(1.5, 1.5, 13, 13, fill=PAPER) + rect(x, y, 4, 4, fill=FILM, stroke="none", rx=0.5)


# The animation wizard's placement buttons (icon by placement 0..8), its preview and stop
# buttons, and the strip picture at the left of its pages.
PLACEMENT_ICONS = (170, 171, 172, 173, 176, 175, 177, 174, 178)
ICONS.update({icon: placed(cell) for cell, icon in enumerate(PLACEMENT_ICONS)})
ICONS.update({
    186: triangle([(4, 2.5), (13, 8), (4, 13.5)], GREEN),  # Preview
    187: rect(3.5, 3.5, 9, 9, fill=RED),  # Stop
})
# The strip picture is taller than a button's: it has its own size.
LARGE = {
    169: (64, 200, film(6, 8, 52, 40) + film(6, 56, 52, 40) + film(6, 104, 52, 40)
         + path("M20 160l24 24M44 160v24h-24", stroke=FILM, width=4)),
}

TOOLBARS = {
    128: [57600, 57601, 57603, 0, 32824, 32812, 0, 57635, 57634, 57637, 57632, 32814, 0,
          57643, 57644, 0, 32793, 32796, 32807, 32825, 32800, 0, 32775, 32776, 0, 32846],
    136: [32777, 32778, 0, 32786, 0, 32779, 32780, 32781, 32782],
}


def main():
    for command, body in ICONS.items():
        with open(os.path.join(HERE, f"{command}.svg"), "w", encoding="ascii") as out:
            out.write('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" '
                      f'viewBox="0 0 16 16">{body}</svg>\n')
    for number, (width, height, body) in LARGE.items():
        with open(os.path.join(HERE, f"{number}.svg"), "w", encoding="ascii") as out:
            out.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" '
                      f'height="{height}" viewBox="0 0 {width} {height}">{body}</svg>\n')
    for number, commands in TOOLBARS.items():
        with open(os.path.join(HERE, f"{number}.bin"), "wb") as out:
            out.write(struct.pack(f"<{4 + len(commands)}H", 1, 16, 16, len(commands), *commands))


if __name__ == "__main__":
    main()
