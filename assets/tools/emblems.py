"""The four suit emblems of the Spanish deck, drawn around the origin.

Each emblem function returns SVG drawn at its natural size: the coin has radius 10, the cup
is 30 high, the sword and the club are 60 long with the point or head upwards (y down).
Gradients come from DEFS, which every card file includes once.
"""

INK = "#3a2208"

DEFS = """
<linearGradient id="gGold" x1="0" y1="0" x2="1" y2="0">
  <stop offset="0" stop-color="#b7790e"/><stop offset="0.35" stop-color="#ffe98a"/>
  <stop offset="0.6" stop-color="#f0bf32"/><stop offset="1" stop-color="#a4690a"/>
</linearGradient>
<radialGradient id="gCoin" cx="0.38" cy="0.35" r="0.7">
  <stop offset="0" stop-color="#fff7c2"/><stop offset="0.45" stop-color="#f6cc45"/>
  <stop offset="1" stop-color="#b97d10"/>
</radialGradient>
<radialGradient id="gCoinIn" cx="0.6" cy="0.65" r="0.7">
  <stop offset="0" stop-color="#ffe27a"/><stop offset="1" stop-color="#d49a1c"/>
</radialGradient>
<linearGradient id="gSteel" x1="0" y1="0" x2="1" y2="0">
  <stop offset="0" stop-color="#6f8fbf"/><stop offset="0.45" stop-color="#eef4fb"/>
  <stop offset="0.55" stop-color="#c9d8ec"/><stop offset="1" stop-color="#4d6f9f"/>
</linearGradient>
<linearGradient id="gWood" x1="0" y1="0" x2="1" y2="0">
  <stop offset="0" stop-color="#6e3f17"/><stop offset="0.4" stop-color="#d49a55"/>
  <stop offset="0.65" stop-color="#b27634"/><stop offset="1" stop-color="#5e3410"/>
</linearGradient>
<linearGradient id="gRed" x1="0" y1="0" x2="1" y2="0">
  <stop offset="0" stop-color="#8e1a12"/><stop offset="0.45" stop-color="#e0493a"/>
  <stop offset="1" stop-color="#7c140e"/>
</linearGradient>
<linearGradient id="gBlue" x1="0" y1="0" x2="1" y2="0">
  <stop offset="0" stop-color="#1d3f78"/><stop offset="0.45" stop-color="#4f86cf"/>
  <stop offset="1" stop-color="#183466"/>
</linearGradient>
<linearGradient id="gGreen" x1="0" y1="0" x2="1" y2="0">
  <stop offset="0" stop-color="#1f5a2c"/><stop offset="0.45" stop-color="#5cae5a"/>
  <stop offset="1" stop-color="#1a4a24"/>
</linearGradient>
<radialGradient id="gLeaf" cx="0.4" cy="0.4" r="0.7">
  <stop offset="0" stop-color="#8fd46a"/><stop offset="1" stop-color="#2f7a2a"/>
</radialGradient>
"""


def coin():
    rays = []
    for i in range(12):
        a = i * 30
        rays.append(f'<path transform="rotate({a})" d="M-1.05 -3.2 L0 -6.6 L1.05 -3.2 Z"/>')
    dots = []
    for i in range(16):
        a = i * 22.5 + 11.25
        dots.append(f'<circle transform="rotate({a})" cx="0" cy="-8.35" r="0.45"/>')
    return (
        f'<circle r="10" fill="url(#gCoin)" stroke="{INK}" stroke-width="0.7"/>'
        '<circle r="9.2" fill="none" stroke="#fff4b5" stroke-width="0.35" opacity="0.8"/>'
        f'<circle r="7.4" fill="url(#gCoinIn)" stroke="#9a620a" stroke-width="0.55"/>'
        '<g fill="#a8680c">' + "".join(dots) + "</g>"
        '<g fill="#c9850f" stroke="#8a5306" stroke-width="0.25">' + "".join(rays) + "</g>"
        '<circle r="3.1" fill="#c8321f" stroke="#7a1a0c" stroke-width="0.4"/>'
        '<circle r="1.5" fill="#f6cc45"/>'
        '<circle cx="-0.5" cy="-0.5" r="0.55" fill="#fff7c2"/>'
    )


def cup():
    return (
        # base
        f'<path d="M-8.5 14.2 C-8.2 10.6 -3.2 9.6 -1.7 7.6 L1.7 7.6 C3.2 9.6 8.2 10.6 8.5 14.2 '
        f'C5 15.6 -5 15.6 -8.5 14.2 Z" fill="url(#gGold)" stroke="{INK}" stroke-width="0.6"/>'
        '<path d="M-6.5 12.6 C-3 13.6 3 13.6 6.5 12.6" fill="none" stroke="#c8321f" '
        'stroke-width="0.9"/>'
        # stem and knot
        f'<rect x="-1.7" y="-1.5" width="3.4" height="9.6" fill="url(#gGold)" stroke="{INK}" '
        'stroke-width="0.5"/>'
        f'<ellipse cx="0" cy="3.3" rx="3.6" ry="2.1" fill="url(#gRed)" stroke="{INK}" '
        'stroke-width="0.5"/>'
        '<ellipse cx="-1" cy="2.7" rx="1" ry="0.5" fill="#ffb0a0" opacity="0.7"/>'
        # bowl
        f'<path d="M-10.2 -12.2 C-10.2 -4.5 -6.2 -1 0 -1 C6.2 -1 10.2 -4.5 10.2 -12.2 Z" '
        f'fill="url(#gGold)" stroke="{INK}" stroke-width="0.65"/>'
        '<path d="M-9.6 -8.6 C-6 -7.2 6 -7.2 9.6 -8.6 L9.1 -6.3 C5.5 -5 -5.5 -5 -9.1 -6.3 Z" '
        'fill="url(#gRed)" stroke="#6e160c" stroke-width="0.35"/>'
        '<circle cx="-5" cy="-6.6" r="0.8" fill="#9fd0ff" stroke="#1d3f78" stroke-width="0.25"/>'
        '<circle cx="0" cy="-6.3" r="0.9" fill="#9fd0ff" stroke="#1d3f78" stroke-width="0.25"/>'
        '<circle cx="5" cy="-6.6" r="0.8" fill="#9fd0ff" stroke="#1d3f78" stroke-width="0.25"/>'
        '<path d="M-7.2 -4.2 C-5.5 -2.4 -3.6 -1.9 -2 -1.7" fill="none" stroke="#fff2a8" '
        'stroke-width="0.6" opacity="0.8"/>'
        # rim
        f'<ellipse cx="0" cy="-12.2" rx="10.2" ry="2.3" fill="#e2a92a" stroke="{INK}" '
        'stroke-width="0.6"/>'
        '<ellipse cx="0" cy="-12" rx="8.4" ry="1.45" fill="#7a4406"/>'
    )


def sword():
    return (
        # blade
        f'<path d="M0 -30 L2.7 -24.5 L2.5 13.5 L-2.5 13.5 L-2.7 -24.5 Z" fill="url(#gSteel)" '
        f'stroke="#1d3350" stroke-width="0.55"/>'
        '<path d="M0 -27 L0 12.5" stroke="#5a7aa8" stroke-width="0.5"/>'
        # cross guard with curled quillons
        f'<path d="M-11.5 13.6 C-9 12.6 9 12.6 11.5 13.6 L11.3 16.4 C9 17.3 -9 17.3 -11.3 16.4 Z" '
        f'fill="url(#gGold)" stroke="{INK}" stroke-width="0.55"/>'
        f'<circle cx="-12" cy="17.6" r="1.9" fill="#e8b830" stroke="{INK}" stroke-width="0.5"/>'
        f'<circle cx="12" cy="17.6" r="1.9" fill="#e8b830" stroke="{INK}" stroke-width="0.5"/>'
        f'<circle cx="0" cy="15" r="1.5" fill="#c8321f" stroke="{INK}" stroke-width="0.35"/>'
        # grip
        f'<rect x="-1.9" y="16.8" width="3.8" height="9.4" rx="0.8" fill="url(#gRed)" '
        f'stroke="{INK}" stroke-width="0.5"/>'
        '<path d="M-1.9 18.8 L1.9 19.8 M-1.9 21 L1.9 22 M-1.9 23.2 L1.9 24.2" '
        'stroke="#5e0f08" stroke-width="0.45"/>'
        # pommel
        f'<circle cx="0" cy="28" r="2.6" fill="url(#gGold)" stroke="{INK}" stroke-width="0.55"/>'
        '<circle cx="-0.7" cy="27.3" r="0.7" fill="#fff4b5"/>'
    )


def club():
    knots = [(-4.6, -15, -1), (4.9, -5, 1), (-4.2, 6, -1), (3.7, 16, 1)]
    parts = [
        f'<path d="M-2.6 29 C-3.3 18 -4 5 -5 -10 C-5.9 -22 -4.6 -29.5 0 -30 '
        f'C4.6 -29.5 5.9 -22 5 -10 C4 5 3.3 18 2.6 29 C1.4 30.4 -1.4 30.4 -2.6 29 Z" '
        f'fill="url(#gWood)" stroke="{INK}" stroke-width="0.6"/>',
        '<path d="M-1.2 -24 C-2 -12 -1.4 8 -0.6 26" fill="none" stroke="#f2c98a" '
        'stroke-width="0.7" opacity="0.6"/>',
    ]
    for (x, y, side) in knots:
        sx = x + side * 1.6
        parts.append(
            f'<path d="M{x:.1f} {y - 1.8:.1f} L{sx + side * 1.2:.1f} {y - 3.2:.1f} '
            f'L{sx + side * 1.8:.1f} {y - 1.2:.1f} L{x:.1f} {y + 1.2:.1f} Z" fill="#8a5426" '
            f'stroke="{INK}" stroke-width="0.45"/>')
        parts.append(
            f'<ellipse cx="{sx + side * 1.55:.1f}" cy="{y - 2.2:.1f}" rx="0.9" ry="0.7" '
            f'fill="#e0b070" stroke="{INK}" stroke-width="0.3"/>')
        lx = x + side * 3.6
        parts.append(
            f'<path transform="translate({lx:.1f} {y + 1:.1f}) rotate({side * 35})" '
            f'd="M0 0 C1.8 -2.2 4 -1.2 4.6 0 C4 1.2 1.8 2.2 0 0 Z" fill="url(#gLeaf)" '
            f'stroke="#1d4a1a" stroke-width="0.3"/>' if side > 0 else
            f'<path transform="translate({lx:.1f} {y + 1:.1f}) rotate(35) scale(-1 1)" '
            f'd="M0 0 C1.8 -2.2 4 -1.2 4.6 0 C4 1.2 1.8 2.2 0 0 Z" fill="url(#gLeaf)" '
            f'stroke="#1d4a1a" stroke-width="0.3"/>')
    parts.append('<ellipse cx="0" cy="-27.5" rx="2.6" ry="1.3" fill="#e3b578" '
                 f'stroke="{INK}" stroke-width="0.35"/>')
    return "".join(parts)


EMBLEMS = {"O": coin, "C": cup, "E": sword, "B": club}
# Natural height of each emblem (for fitting).
HEIGHT = {"O": 20, "C": 30, "E": 60, "B": 60}
WIDTH = {"O": 20, "C": 21, "E": 28, "B": 13}
# The colour of the corner index of each suit.
INDEX_COLOUR = {"O": "#b0700a", "C": "#b3261b", "E": "#1f4e8c", "B": "#2e6b2e"}


def place(suit, x, y, scale, angle=0.0):
    return (f'<g transform="translate({x:.2f} {y:.2f}) rotate({angle:.1f}) scale({scale:.3f})">'
            + EMBLEMS[suit]() + "</g>")
