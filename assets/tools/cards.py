"""Card faces, the joker and the back: 123 x 186 design pixels, rounded, white face."""

import math
import re

import emblems
import figures
import font

W, H = 123, 186
RADIUS = 9
FRAME = 6.5     # inset of the frame line
FRAME_R = 5
CX, CY = W / 2, H / 2

# Gaps ("pintas") in the frame's top and bottom lines: none for oros, one for copas,
# two for espadas, three for bastos.
PINTAS = {"O": 0, "C": 1, "E": 2, "B": 3}


def _percent_gradients(text):
    """nanosvg reads bare fractions of a gradient's box as user units: write them as %."""
    def tag(m):
        if "userSpaceOnUse" in m.group(0):
            return m.group(0)
        return re.sub(r'\b(cx|cy|r|fx|fy|x1|y1|x2|y2)="([0-9.]+)"',
                      lambda a: f'{a.group(1)}="{float(a.group(2)) * 100:g}%"', m.group(0))
    return re.sub(r"<(radialGradient|linearGradient)[^>]*>", tag, text)


def svg(body, w=W, h=H, defs=""):
    defs = _percent_gradients(defs)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}"><defs>{defs}</defs>{body}</svg>\n')


def blank_face():
    return (
        f'<rect x="0.5" y="0.5" width="{W - 1}" height="{H - 1}" rx="{RADIUS}" fill="#fffdf8" '
        'stroke="#8c8577" stroke-width="1"/>'
        f'<rect x="2" y="2" width="{W - 4}" height="{H - 4}" rx="{RADIUS - 1.5}" fill="none" '
        'stroke="#ffffff" stroke-width="1"/>'
    )


def frame(suit):
    m, r = FRAME, FRAME_R
    colour = emblems.INDEX_COLOUR[suit]
    left = (f"M{m + r} {m} A{r} {r} 0 0 0 {m} {m + r} L{m} {H - m - r} "
            f"A{r} {r} 0 0 0 {m + r} {H - m}")
    right = (f"M{W - m - r} {m} A{r} {r} 0 0 1 {W - m} {m + r} L{W - m} {H - m - r} "
             f"A{r} {r} 0 0 1 {W - m - r} {H - m}")
    x0, x1 = m + r, W - m - r
    gaps = PINTAS[suit]
    gap, step = 5.0, 9.0
    # the gaps sit centred on each horizontal line
    cuts = []
    if gaps:
        total = gaps * gap + (gaps - 1) * (step - gap)
        start = CX - total / 2
        for i in range(gaps):
            a = start + i * step
            cuts.append((a, a + gap))
    segs = []
    cur = x0
    for (a, b) in cuts:
        segs.append((cur, a))
        cur = b
    segs.append((cur, x1))
    lines = "".join(f"M{a:.2f} {y} L{b:.2f} {y} " for y in (m, H - m) for (a, b) in segs)
    return (f'<path d="{left} {right} {lines}" fill="none" stroke="{colour}" '
            'stroke-width="1.1" stroke-linecap="butt"/>')


def index(label, suit):
    colour = emblems.INDEX_COLOUR[suit]
    h = 12.5
    x, y = FRAME + 3.5, FRAME + 4
    top = font.text(label, x, y, h, colour, weight=1.15)
    bottom = f'<g transform="rotate(180 {CX} {CY})">{top}</g>'
    return top + bottom


# Positions of emblems on number cards: (x, y, tilt sign). Tilt applies to swords and clubs.
COL_L, COL_R, COL_M = 38.0, 85.0, CX
ROWS3 = (46.0, 93.0, 140.0)
ROWS2 = (54.0, 132.0)


def layout(n):
    if n == 1:
        return [(CX, CY, 0)]
    if n == 2:
        return [(CX, 52, 0), (CX, 134, 0)]
    if n == 3:
        return [(CX, 46, 0), (CX, 93, 0), (CX, 140, 0)]
    if n == 4:
        return [(x, y, s) for y in ROWS2 for (x, s) in ((COL_L, 1), (COL_R, -1))]
    if n == 5:
        return layout(4) + [(CX, CY, 0)]
    six = [(x, y, s) for y in ROWS3 for (x, s) in ((COL_L, 1), (COL_R, -1))]
    if n == 6:
        return six
    if n == 7:
        return six + [(CX, 69.5, 0)]
    if n == 8:
        return six + [(CX, 69.5, 0), (CX, 116.5, 0)]
    if n == 9:
        return [(x, y, s) for y in ROWS3 for (x, s) in ((30.0, 1), (CX, 0), (93.0, -1))]
    raise ValueError(n)


ROUND_SCALE = {  # coins and cups
    "O": {1: 3.9, 2: 2.1, 3: 1.75, 4: 1.7, 5: 1.45, 6: 1.55, 7: 1.3, 8: 1.3, 9: 1.3},
    "C": {1: 3.3, 2: 1.9, 3: 1.45, 4: 1.75, 5: 1.3, 6: 1.4, 7: 1.1, 8: 1.1, 9: 1.2},
}


def number_body(suit, n):
    parts = []
    if suit in ("O", "C"):
        for (x, y, _s) in layout(n):
            parts.append(emblems.place(suit, x, y, ROUND_SCALE[suit][n]))
        return "".join(parts)
    # swords and clubs
    if n == 1:
        if suit == "E":
            return emblems.place(suit, CX, CY, 2.35)
        return emblems.place(suit, CX, CY, 2.3, -12)
    if n in (2, 3):
        length = 118.0
        sc = length / 60
        angle = 31 if suit == "E" else 27
        dy = 6 if n == 3 else 0
        parts.append(emblems.place(suit, CX, CY + dy, sc, angle))
        parts.append(emblems.place(suit, CX, CY + dy, sc, -angle))
        if n == 3:
            parts.append(emblems.place(suit, CX, CY - 8, sc * 0.9, 0))
        return "".join(parts)
    length = {4: 74, 5: 70, 6: 48, 7: 46, 8: 46, 9: 46}[n]
    tilt = 13 if suit == "E" else 16
    for (x, y, s) in layout(n):
        sc = length / 60
        if n in (5,) and s == 0:
            sc = 74 / 60
        if n in (7, 8) and s == 0:
            sc = 38 / 60
        parts.append(emblems.place(suit, x, y, sc, s * tilt))
    return "".join(parts)


def printed(number, suit):
    body = blank_face() + frame(suit)
    if number <= 9:
        body += number_body(suit, number)
    else:
        body += figures.figure(number, suit)
    body += index(str(number), suit)
    return svg(body, defs=emblems.DEFS + figures.DEFS)


def joker():
    body = blank_face()
    m, r = FRAME, FRAME_R
    body += (f'<rect x="{m}" y="{m}" width="{W - 2 * m}" height="{H - 2 * m}" rx="{r}" '
             'fill="none" stroke="#6a2c8c" stroke-width="1.1"/>')
    body += figures.jester()
    star = ("M0 -5 L1.2 -1.6 L4.8 -1.5 L1.9 0.6 L2.9 4 L0 2 L-2.9 4 L-1.9 0.6 L-4.8 -1.5 "
            "L-1.2 -1.6 Z")
    for (x, y, a) in ((FRAME + 9, FRAME + 10, 0), (W - FRAME - 9, H - FRAME - 10, 180)):
        body += (f'<path transform="translate({x} {y}) rotate({a})" d="{star}" fill="#e8b830" '
                 'stroke="#6a2c8c" stroke-width="0.7"/>')
    return svg(body, defs=emblems.DEFS + figures.DEFS)


def back():
    inner = 7
    parts = [
        f'<rect x="0.5" y="0.5" width="{W - 1}" height="{H - 1}" rx="{RADIUS}" fill="#fbf7ee" '
        'stroke="#7c7466" stroke-width="1"/>',
        f'<rect x="{inner}" y="{inner}" width="{W - 2 * inner}" height="{H - 2 * inner}" rx="5" '
        'fill="url(#gBack)" stroke="#5e0e12" stroke-width="1"/>',
    ]
    # lattice of small diamonds, kept wholly inside the panel (nanosvg does not clip)
    step_x, step_y = 12.0, 14.0
    dw, dh = 4.2, 5.2
    lo_x, hi_x = inner + 4, W - inner - 4
    lo_y, hi_y = inner + 4, H - inner - 4
    rows = int((hi_y - lo_y) // (step_y / 2))
    diamonds = []
    for j in range(rows + 1):
        y = lo_y + dh + j * step_y / 2
        off = (step_x / 2) if j % 2 else 0
        x = lo_x + dw + off
        while x + dw <= hi_x:
            if y + dh <= hi_y:
                diamonds.append(f"M{x:.1f} {y - dh:.1f} L{x + dw:.1f} {y:.1f} "
                                f"L{x:.1f} {y + dh:.1f} L{x - dw:.1f} {y:.1f} Z ")
            x += step_x
    parts.append(f'<path d="{"".join(diamonds)}" fill="#c23a30" opacity="0.55"/>')
    # a thin gold line inside the panel
    parts.append(f'<rect x="{inner + 3}" y="{inner + 3}" width="{W - 2 * inner - 6}" '
                 f'height="{H - 2 * inner - 6}" rx="3.5" fill="none" stroke="#e8b830" '
                 'stroke-width="1"/>')
    # central medallion: a wind rose over a coin-like disc
    parts.append(f'<ellipse cx="{CX}" cy="{CY}" rx="33" ry="41" fill="#5e0e12" stroke="#e8b830" '
                 'stroke-width="1.4"/>')
    parts.append(f'<ellipse cx="{CX}" cy="{CY}" rx="29" ry="37" fill="url(#gBackIn)" '
                 'stroke="#f6dc8a" stroke-width="0.6"/>')
    rose = []
    for i in range(8):
        a = i * 45
        length = 24 if i % 2 == 0 else 15
        rose.append(f'<path transform="translate({CX} {CY}) rotate({a})" '
                    f'd="M0 {-length} L4 -4 L0 0 Z" fill="#f6cc45" stroke="#7a4406" '
                    'stroke-width="0.4"/>')
        rose.append(f'<path transform="translate({CX} {CY}) rotate({a})" '
                    f'd="M0 {-length} L-4 -4 L0 0 Z" fill="#c9850f" stroke="#7a4406" '
                    'stroke-width="0.4"/>')
    parts.extend(rose)
    parts.append(f'<circle cx="{CX}" cy="{CY}" r="5" fill="#c8321f" stroke="#f6cc45" '
                 'stroke-width="1"/>')
    for (x, y) in ((inner + 11, inner + 11), (W - inner - 11, inner + 11),
                   (inner + 11, H - inner - 11), (W - inner - 11, H - inner - 11)):
        parts.append(f'<circle cx="{x}" cy="{y}" r="3.2" fill="#f6cc45" stroke="#7a4406" '
                     'stroke-width="0.5"/>')
    defs = """
<radialGradient id="gBack" cx="0.5" cy="0.5" r="0.75">
  <stop offset="0" stop-color="#a81c24"/><stop offset="1" stop-color="#6e0f16"/>
</radialGradient>
<radialGradient id="gBackIn" cx="0.45" cy="0.4" r="0.7">
  <stop offset="0" stop-color="#9b1a22"/><stop offset="1" stop-color="#4e0a0e"/>
</radialGradient>"""
    return svg("".join(parts), defs=defs)


def all_cards():
    """{asset name: svg text} for every card image."""
    out = {}
    for suit in "OCEB":
        for number in range(1, 13):
            out[f"{number}{suit}"] = printed(number, suit)
    out["C"] = joker()
    out["Back"] = back()
    return out


MARK = 26  # suit marks: design pixels a side


def suit_mark(suit):
    """The suit's emblem on a small white tile, drawn beside a card's corner index on request."""
    colour = emblems.INDEX_COLOUR[suit]
    c = MARK / 2
    body = (f'<rect x="0.75" y="0.75" width="{MARK - 1.5}" height="{MARK - 1.5}" rx="4" '
            f'fill="#fffdf8" stroke="{colour}" stroke-width="1.5"/>')
    if suit in ("O", "C"):
        body += emblems.place(suit, c, c, 18.0 / emblems.HEIGHT[suit])
    else:
        # the long emblems lie across the tile's diagonal
        body += emblems.place(suit, c, c, 27.0 / emblems.HEIGHT[suit], 40)
    return svg(body, MARK, MARK, defs=emblems.DEFS)


def all_suit_marks():
    return {suit: suit_mark(suit) for suit in "OCEB"}
