#!/usr/bin/env python3
"""Writes the composer's toolbar pictures (one 16 x 16 SVG per command) and the two
toolbar resources (little-endian 16-bit words: version, image width, image height, count,
commands with 0 for a separator). Run it after changing a picture or a toolbar; the
output is kept in the tree beside it."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

INK = "#2b2b2b"
BLUE = "#2f6fd0"
PAPER = "#ffffff"
RED = "#d23c3c"
GREEN = "#3a9a48"
YELLOW = "#f0c030"

def line(x1, y1, x2, y2, colour=INK, width=1.2):
    return (f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{colour}" '
            f'stroke-width="{width}" stroke-linecap="round"/>')

def rect(x, y, w, h, fill=PAPER, stroke=INK, rx=0.5):
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{fill}" '
            f'stroke="{stroke}" stroke-width="1"/>')

def path(d, fill="none", stroke=INK, width=1.2):
    return (f'<path d="{d}" fill="{fill}" stroke="{stroke}" stroke-width="{width}" '
            f'stroke-linejoin="round" stroke-linecap="round"/>')

def circle(cx, cy, r, fill=PAPER, stroke=INK):
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}" stroke="{stroke}" stroke-width="1"/>'

def page(x=3.5, y=1.5):
    return path(f"M{x} {y}h6l3 3v9.5h-9z", fill=PAPER) + path(f"M{x+6} {y}v3h3", width=1)

def stack(highlight):
    parts = []
    for i, y in enumerate((10.5, 6.5, 2.5)):
        parts.append(rect(3.5, y, 9, 3, fill=BLUE if i == highlight else PAPER))
    return "".join(parts)

ICONS = {
    57600: page() + line(10, 10, 14, 10, GREEN, 1.6) + line(12, 8, 12, 12, GREEN, 1.6),  # New
    57601: path("M1.5 4.5h5l1 1.5h6.5v7.5h-12.5z", fill=YELLOW)
           + path("M3.5 8h12l-2 5.5h-12z", fill="#f7dc80"),  # Open
    57603: rect(2.5, 2.5, 11, 11, fill=BLUE) + rect(4.5, 2.5, 7, 4, fill=PAPER)
           + rect(5, 9, 6, 4.5, fill=PAPER, rx=0),  # Save
    57635: circle(4.5, 12, 2) + circle(11.5, 12, 2) + line(5.5, 10.3, 11, 2, INK)
           + line(10.5, 10.3, 5, 2, INK),  # Cut
    57634: rect(2.5, 2.5, 7, 9) + rect(6.5, 5.5, 7, 9, fill="#e6efff"),  # Copy
    57637: rect(2.5, 3.5, 9, 11, fill=YELLOW) + rect(5, 2, 4, 3, fill=PAPER)
           + rect(7.5, 7.5, 6, 7, fill=PAPER),  # Paste
    33100: path("M4 4.5h8l-1 10h-6z", fill=PAPER) + line(3, 4, 13, 4) + line(6.5, 2.5, 9.5, 2.5)
           + line(7, 7, 7, 12, RED, 1) + line(9, 7, 9, 12, RED, 1),  # Delete
    33101: rect(2.5, 2.5, 8, 8, fill=PAPER) + rect(5.5, 5.5, 8, 8, fill=BLUE),  # Duplicate
    57643: path("M5 3.5l-3 3 3 3") + path("M2.5 6.5h7a4 4 0 0 1 0 8h-3", width=1.4),  # Undo
    57644: path("M11 3.5l3 3-3 3") + path("M13.5 6.5h-7a4 4 0 0 0 0 8h3", width=1.4),  # Redo
    33107: rect(2.5, 4.5, 9, 9, fill="#e6efff") + path("M8 11l1-3 5-5 2 2-5 5z", fill=YELLOW),  # Edit Object
    33108: rect(2.5, 2.5, 11, 11) + line(5, 6, 11, 6) + line(5, 8.5, 11, 8.5)
           + line(5, 11, 9, 11) + circle(4, 4, 0.1),  # Properties
    104: rect(1.5, 1.5, 13, 13) + rect(3.5, 3.5, 4, 4, fill=RED) + rect(8.5, 3.5, 4, 4, fill=GREEN)
         + rect(3.5, 8.5, 4, 4, fill=BLUE) + rect(8.5, 8.5, 4, 4, fill=YELLOW),  # Template Gallery
    106: rect(1.5, 1.5, 13, 13, fill="#eeeeee") + stack(-1),  # Object Stack
    33300: path("M3 13.5l5-11 5 11", stroke=BLUE, width=1.8) + line(5, 10, 11, 10, BLUE, 1.6)
           + path("M11.5 1.5l1 2 2 1-2 1-1 2-1-2-2-1 2-1z", fill=YELLOW, stroke=YELLOW),  # Logo Wizard
    33301: rect(1.5, 4.5, 13, 7, fill="#dfe8f8", rx=3) + rect(3.5, 6.5, 9, 3, fill=BLUE, rx=1)
           + path("M11.5 0.5l1 2 2 1-2 1-1 2-1-2-2-1 2-1z", fill=YELLOW, stroke=YELLOW),  # Button Wizard
    33302: rect(1.5, 2.5, 13, 11, fill="#c8a060") + rect(4, 5, 8, 6, fill="#e6efff")
           + path("M12.5 0.5l1 2 2 1-2 1-1 2-1-2-2-1 2-1z", fill=YELLOW, stroke=YELLOW),  # Photo Frame Wizard
    33400: path("M10 2.5l3.5 3.5-6 6-3.5-3.5z", fill=YELLOW)
           + path("M4 9l3 3c-1 2-3 2.5-5.5 2.5 0-2.5.5-4.5 2.5-5.5z", fill=BLUE),  # Paint
    33402: path("M4.5 1.5v10h10", width=1.6) + path("M1.5 4.5h10v10", width=1.6, stroke=BLUE),  # Crop
    33210: path("M8 1.5c4 0 6.5 2.5 6.5 5.5 0 2-1.5 2.5-3 2.5-1.5 0-2 1-1.5 2.5.5 1.5-.5 2.5-2 2.5-4 0-6.5-3-6.5-6.5s3-6.5 6.5-6.5z",
                fill=PAPER) + circle(5, 6, 1.2, RED, RED) + circle(8.5, 4.5, 1.2, GREEN, GREEN)
           + circle(11.5, 6.5, 1.2, BLUE, BLUE) + circle(5.5, 10, 1.2, YELLOW, YELLOW),  # Colour Palette
    33401: path("M8 1.5l1.6 4.3 4.4.2-3.5 2.8 1.2 4.3L8 10.6l-3.7 2.5 1.2-4.3L2 6l4.4-.2z",
                fill=YELLOW),  # Effect
    33406: rect(4.5, 4.5, 10, 9, fill="#9a9a9a", stroke="#9a9a9a") + rect(1.5, 1.5, 10, 9, fill=BLUE),  # Shadow
    33407: rect(1.5, 4.5, 13, 7, fill="#dfe8f8", rx=3) + line(5, 8, 11, 8, BLUE, 1.6),  # Button
    33403: circle(8, 8, 6, fill=PAPER) + path("M8 2a6 6 0 0 1 0 12z", fill=INK),  # Colour Tone
    33404: circle(8, 8, 3, fill=YELLOW) + "".join(
        line(8 + 4.5 * dx, 8 + 4.5 * dy, 8 + 6.5 * dx, 8 + 6.5 * dy, INK, 1.2)
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1), (.7, .7), (-.7, .7), (.7, -.7), (-.7, -.7))),  # Brightness
    33405: path("M1.5 8c2-3.5 4-5 6.5-5s4.5 1.5 6.5 5c-2 3.5-4 5-6.5 5s-4.5-1.5-6.5-5z", fill=PAPER)
           + circle(8, 8, 2.6, RED, INK) + circle(8, 8, 0.8, INK, INK),  # Red Eyes
}

# Pictures of buttons outside the toolbars, by name.
NAMED = {
    "eyedropper": path("M10.5 2.5l3 3-2 2-3-3z", fill=INK)
                  + path("M9 5l2 2-6.5 6.5-2.5.5.5-2.5z", fill=PAPER),
    # The Crop bar's region kinds and its zoom.
    "region_rect": rect(2.5, 3.5, 11, 9, fill="#e6efff", stroke=BLUE, rx=0),
    "region_oval": path("M8 3.5c3.3 0 5.5 2 5.5 4.5s-2.2 4.5-5.5 4.5-5.5-2-5.5-4.5 2.2-4.5 5.5-4.5z",
                        fill="#e6efff", stroke=BLUE, width=1),
    "region_polygon": path("M2.5 12.5l2-9 5 3 4-3-1 9z", fill="#e6efff", stroke=BLUE, width=1),
    "region_freehand": path("M3 9c0-4 3-6 6-5.5s4.5 3 3 5.5-1 4-4 3.5-5-.5-5-3.5z",
                            fill="#e6efff", stroke=BLUE, width=1),
    "zoom": circle(6.5, 6.5, 4.5, fill=PAPER) + line(10, 10, 14, 14, INK, 2)
            + line(4.5, 6.5, 8.5, 6.5, INK, 1.2) + line(6.5, 4.5, 6.5, 8.5, INK, 1.2),
}

# The Paint Tool bar's buttons, by picture number: outlines in ink, insides in the
# background blue, so the three kinds of each shape read apart.
FRAME = dict(fill="none", stroke=INK)
PAINT = {
    905: path("M2.5 10.5l6-6 5 5-4 4h-4z", fill="#f4b8c0") + line(5.5, 7.5, 10.5, 12.5, INK, 1),  # Eraser
    907: path("M3 7.5l5-5 5 5-5 5z", fill=PAPER) + path("M13 8.5c1 1.5 1.5 2.5 1.5 3.3a1.5 1.5 0 0 1-3 0c0-.8.5-1.8 1.5-3.3z",
                                                        fill=BLUE, stroke=BLUE, width=1),  # Fill
    917: path("M3 7.5l5-5 5 5-5 5z", fill=PAPER) + path("M13 8.5c1 1.5 1.5 2.5 1.5 3.3a1.5 1.5 0 0 1-3 0c0-.8.5-1.8 1.5-3.3z",
                                                        fill=PAPER, stroke=INK, width=1)
         + line(4.5, 7.5, 11.5, 7.5, "#9a9a9a", 1),  # Fill with Transparent Color
    908: circle(6.5, 6.5, 4.5, fill=PAPER) + line(10, 10, 14, 14, INK, 2)
         + line(4.5, 6.5, 8.5, 6.5, INK, 1.2) + line(6.5, 4.5, 6.5, 8.5, INK, 1.2),  # Zoom In/Out
    912: path("M11 2.5l2.5 2.5-7.5 7.5-3.5 1 1-3.5z", fill=YELLOW) + line(3.5, 12.5, 4.5, 11.5, INK, 1),  # Pen
    902: path("M13.5 2.5l-6 6 1.5 1.5 6-6z", fill="#b07a40", stroke=INK, width=1)
         + path("M7 9l1.5 1.5c-.5 2.5-2.5 3.5-6 3.5 1-1.5 1-4 4.5-5z", fill=BLUE),  # Brush
    901: rect(7.5, 6.5, 6, 8, fill="#9a9a9a") + rect(9, 3.5, 3, 3, fill=PAPER)
         + "".join(circle(x, y, 0.6, BLUE, BLUE) for x, y in ((3, 4), (5, 3), (4.5, 6), (2.5, 7), (5.5, 8))),  # Air Brush
    915: line(2.5, 13.5, 13.5, 2.5, INK, 1.6),  # Straight Line
    909: rect(2.5, 3.5, 11, 9, rx=0, **FRAME),  # Rectangle
    916: rect(2.5, 3.5, 11, 9, fill=BLUE, rx=0),  # Painted Rectangle
    913: rect(2.5, 3.5, 11, 9, fill=BLUE, stroke=BLUE, rx=0),  # Painted Rectangle without Frame
    910: rect(2.5, 3.5, 11, 9, rx=2.5, **FRAME),  # Round Rectangle
    918: rect(2.5, 3.5, 11, 9, fill=BLUE, rx=2.5),  # Painted Round Rectangle
    911: rect(2.5, 3.5, 11, 9, fill=BLUE, stroke=BLUE, rx=2.5),  # Painted Round Rectangle without Frame
    904: circle(8, 8, 5.5, **FRAME),  # Ellipse
    906: circle(8, 8, 5.5, fill=BLUE),  # Painted Ellipse
    914: circle(8, 8, 5.5, fill=BLUE, stroke=BLUE),  # Painted Ellipse without Frame
}

STANDARD = [57600, 57601, 57603, 0, 57635, 57634, 57637, 33100, 33101, 0, 57643, 57644, 0,
            33107, 33108, 0, 104, 106, 0, 33300, 33301, 33302]
IMAGE = [33400, 33402, 33210, 0, 33401, 33406, 33407, 0, 33403, 33404, 33405]

def main():
    for name, body in list(ICONS.items()) + list(NAMED.items()) + list(PAINT.items()):
        with open(os.path.join(HERE, f"{name}.svg"), "w") as out:
            out.write('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" '
                      f'viewBox="0 0 16 16">{body}</svg>\n')
    for resource, commands in ((128, STANDARD), (250, IMAGE)):
        missing = [c for c in commands if c and c not in ICONS]
        assert not missing, f"no picture for {missing}"
        with open(os.path.join(HERE, f"{resource}.bin"), "wb") as out:
            out.write(struct.pack(f"<4H{len(commands)}H", 1, 16, 16, len(commands), *commands))

if __name__ == "__main__":
    main()
