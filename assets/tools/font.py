"""A small stroke font (capitals, digits) drawn as SVG paths.

Glyphs live on a 4 x 6 grid, y down, and are stroked with round caps, so the art never needs
<text> elements (nanosvg cannot draw them).
"""

GLYPHS = {
    "0": "M2 0 C4.7 0 4.7 6 2 6 C-0.7 6 -0.7 0 2 0Z",
    "1": "M0.7 1.3 L2.4 0 L2.4 6",
    "2": "M0.2 1.4 C0.6 -0.4 3.8 -0.4 3.8 1.6 C3.8 3.1 0.2 4.4 0.1 6 L3.9 6",
    "3": "M0.3 0.8 C1.2 -0.3 3.7 -0.2 3.6 1.5 C3.5 2.8 2.2 2.9 1.5 2.9 "
         "C2.6 2.9 4 3.1 3.9 4.5 C3.8 6.4 1 6.4 0.1 5.2",
    "4": "M3 6 L3 0 L0 4.2 L4 4.2",
    "5": "M3.7 0 L0.6 0 L0.3 2.7 C1 2.1 3.9 1.9 3.9 4.1 C3.9 6.5 0.9 6.4 0.1 5.3",
    "6": "M3.5 0.5 C2.2 -0.4 0.1 0.3 0.1 3.6 C0.1 6.6 3.9 6.6 3.9 4.1 C3.9 1.9 0.6 1.9 0.1 3.6",
    "7": "M0 0 L4 0 C2.5 1.8 1.5 3.8 1.3 6",
    "8": "M2 2.8 C-0.2 2.6 0.3 0 2 0 C3.7 0 4.2 2.6 2 2.8 C-0.4 3 0 6 2 6 C4 6 4.4 3 2 2.8Z",
    "9": "M3.9 2.4 C3.4 4.1 0.1 4.1 0.1 1.9 C0.1 -0.6 3.9 -0.6 3.9 2.4 C3.9 5.7 1.8 6.6 0.5 5.5",
    "A": "M0 6 L2 0 L4 6 M0.7 4 L3.3 4",
    "B": "M0 3 L0 0 L2.3 0 C4 0 4 3 2.4 3 L0 3 L0 6 L2.6 6 C4.4 6 4.4 3 2.4 3",
    "C": "M3.9 1 C3 -0.5 0 -0.3 0 3 C0 6.3 3 6.5 3.9 5",
    "D": "M0 0 L0 6 L1.6 6 C4.5 6 4.5 0 1.6 0 Z",
    "E": "M3.8 0 L0 0 L0 6 L3.8 6 M0 3 L3 3",
    "F": "M3.8 0 L0 0 L0 6 M0 3 L3 3",
    "G": "M3.9 1 C3 -0.5 0 -0.3 0 3 C0 6.3 3.2 6.4 3.9 5 L3.9 3.4 L2.3 3.4",
    "H": "M0 0 L0 6 M4 0 L4 6 M0 3 L4 3",
    "I": "M2 0 L2 6 M1 0 L3 0 M1 6 L3 6",
    "J": "M3 0 L3 4.5 C3 6.5 0.2 6.5 0.1 4.8",
    "K": "M0 0 L0 6 M3.8 0 L0 3.8 M1.3 2.6 L4 6",
    "L": "M0 0 L0 6 L3.8 6",
    "M": "M0 6 L0 0 L2 3.6 L4 0 L4 6",
    "N": "M0 6 L0 0 L4 6 L4 0",
    "O": "M2 0 C4.7 0 4.7 6 2 6 C-0.7 6 -0.7 0 2 0Z",
    "P": "M0 6 L0 0 L2.4 0 C4.3 0 4.3 3.2 2.4 3.2 L0 3.2",
    "Q": "M2 0 C4.7 0 4.7 6 2 6 C-0.7 6 -0.7 0 2 0Z M2.6 4.4 L4 6.2",
    "R": "M0 6 L0 0 L2.4 0 C4.3 0 4.3 3.2 2.4 3.2 L0 3.2 M2.2 3.2 L4 6",
    "S": "M3.7 0.9 C3 -0.3 0.3 -0.3 0.3 1.5 C0.3 3.3 3.9 2.6 3.9 4.5 C3.9 6.4 0.9 6.4 0.1 5.1",
    "T": "M0 0 L4 0 M2 0 L2 6",
    "U": "M0 0 L0 4.2 C0 6.4 4 6.4 4 4.2 L4 0",
    "V": "M0 0 L2 6 L4 0",
    "W": "M0 0 L1 6 L2 2.5 L3 6 L4 0",
    "X": "M0 0 L4 6 M4 0 L0 6",
    "Y": "M0 0 L2 3 L4 0 M2 3 L2 6",
    "Z": "M0 0 L4 0 L0 6 L4 6",
    "Ú": "M0 0 L0 4.2 C0 6.4 4 6.4 4 4.2 L4 0 M1.6 -0.6 L2.8 -1.7",
    "Í": "M2 0 L2 6 M1 0 L3 0 M1 6 L3 6 M1.8 -0.6 L3 -1.7",
    "-": "M0.6 3.2 L3.4 3.2",
}

ADVANCE = 5.6  # grid units from one glyph to the next
SPACE = 3.5


def text_width(text, height):
    scale = height / 6.0
    units = 0.0
    for i, ch in enumerate(text):
        units += SPACE if ch == " " else (4 if i == len(text) - 1 else ADVANCE)
    return units * scale


def text(text, x, y, height, color, weight=0.8, anchor="start", opacity=1.0):
    """SVG for `text` with its top-left at (x, y) and cap height `height`.

    anchor "middle" centres the text on x. weight is the stroke width in grid units.
    """
    scale = height / 6.0
    if anchor == "middle":
        x -= text_width(text, height) / 2
    parts = []
    cx = 0.0
    for ch in text:
        if ch == " ":
            cx += SPACE
            continue
        d = GLYPHS[ch]
        parts.append(f'<path transform="translate({cx:.2f} 0)" d="{d}"/>')
        cx += ADVANCE
    op = f' opacity="{opacity}"' if opacity != 1.0 else ""
    return (f'<g transform="translate({x:.2f} {y:.2f}) scale({scale:.4f})" fill="none" '
            f'stroke="{color}" stroke-width="{weight}" stroke-linecap="round" '
            f'stroke-linejoin="round"{op}>' + "".join(parts) + "</g>")
