"""Table felt, icons, panels, glow, meld markers, buttons and other interface art."""

import cards
import emblems
import font

svg = cards.svg
GOLD_DARK = "#7a4406"

UI_DEFS = """
<linearGradient id="gPanel" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#2b5a3c"/><stop offset="1" stop-color="#163524"/>
</linearGradient>
<linearGradient id="gPanelDark" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#3a2a1c"/><stop offset="1" stop-color="#1e140c"/>
</linearGradient>
<linearGradient id="gRim" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#ffe98a"/><stop offset="0.5" stop-color="#d9a22a"/>
  <stop offset="1" stop-color="#8a5a0c"/>
</linearGradient>
<radialGradient id="gBadgeBlue" cx="0.45" cy="0.35" r="0.7">
  <stop offset="0" stop-color="#5f9be0"/><stop offset="1" stop-color="#1b3a6e"/>
</radialGradient>
<radialGradient id="gBadgeRed" cx="0.45" cy="0.35" r="0.7">
  <stop offset="0" stop-color="#e06150"/><stop offset="1" stop-color="#6e1610"/>
</radialGradient>
"""


def felt():
    w, h = 1136, 640
    defs = """
<radialGradient id="gFelt" cx="0.5" cy="0.45" r="0.75">
  <stop offset="0" stop-color="#2f8f52"/><stop offset="0.6" stop-color="#1f6e3c"/>
  <stop offset="1" stop-color="#0f4323"/>
</radialGradient>
<radialGradient id="gSpot" cx="0.5" cy="0.5" r="0.5">
  <stop offset="0" stop-color="#6fd08f" stop-opacity="0.16"/>
  <stop offset="1" stop-color="#6fd08f" stop-opacity="0"/>
</radialGradient>"""
    body = [f'<rect width="{w}" height="{h}" fill="url(#gFelt)"/>',
            f'<ellipse cx="{w / 2}" cy="{h / 2}" rx="480" ry="250" fill="url(#gSpot)"/>',
            # stitched seam and a faint ornamental oval
            f'<rect x="14" y="14" width="{w - 28}" height="{h - 28}" rx="26" fill="none" '
            'stroke="#0b3a1e" stroke-width="3" opacity="0.55"/>',
            f'<rect x="20" y="20" width="{w - 40}" height="{h - 40}" rx="22" fill="none" '
            'stroke="#8fd0a0" stroke-width="1.2" stroke-dasharray="7 6" opacity="0.35"/>',
            f'<ellipse cx="{w / 2 + 60}" cy="{h / 2}" rx="300" ry="118" fill="none" '
            'stroke="#9fe0b0" stroke-width="1.5" opacity="0.12"/>',
            f'<ellipse cx="{w / 2 + 60}" cy="{h / 2}" rx="288" ry="108" fill="none" '
            'stroke="#9fe0b0" stroke-width="0.8" opacity="0.1"/>']
    # faint woven texture: a sparse lattice of short strokes
    strokes = []
    for y in range(30, h - 30, 12):
        for x in range(30 + (y // 12 % 2) * 6, w - 30, 12):
            strokes.append(f"M{x} {y} l4 2 ")
    body.append(f'<path d="{"".join(strokes)}" stroke="#000000" stroke-width="0.8" '
                'opacity="0.06" fill="none"/>')
    return svg("".join(body), w, h, defs)


def ribbon(label, cx, y, w, colour):
    h = 20
    x0 = cx - w / 2
    shape = (f"M{x0 - 8} {y + 3} L{x0} {y} L{x0 + w} {y} L{x0 + w + 8} {y + 3} "
             f"L{x0 + w + 3} {y + h / 2 + 1} L{x0 + w + 8} {y + h} L{x0 + w} {y + h - 3} "
             f"L{x0} {y + h - 3} L{x0 - 8} {y + h} L{x0 - 3} {y + h / 2 + 1} Z")
    return (f'<path d="{shape}" fill="{colour}" stroke="{GOLD_DARK}" stroke-width="1.2"/>'
            + font.text(label, cx, y + 4.5, 9, "#fff7d6", weight=1.05, anchor="middle"))


def badge(inner, figure, label, ribbon_colour):
    """A round portrait with a name ribbon, drawn in the upper three quarters of its canvas so
    that the score label under it stays clear."""
    w, h = 96, 100
    c, cy, r = w / 2, 33, 31
    body = [f'<circle cx="{c + 1.5}" cy="{cy + 2.5}" r="{r}" fill="#000000" opacity="0.3"/>',
            f'<circle cx="{c}" cy="{cy}" r="{r}" fill="url(#gRim)" stroke="{GOLD_DARK}" '
            'stroke-width="1.2"/>',
            f'<circle cx="{c}" cy="{cy}" r="{r - 4.5}" fill="url(#{inner})" stroke="#3a2208" '
            'stroke-width="1"/>',
            f'<g transform="translate({c} {cy + 1}) scale(0.72)">{figure}</g>',
            ribbon(label, c, 52, 62, ribbon_colour)]
    return svg("".join(body), w, h, UI_DEFS)


PERSON = ('<circle cx="0" cy="-11" r="11" fill="#f6e7d0" stroke="#2a1a10" stroke-width="1"/>'
          '<path d="M-24 27 C-24 8 -14 2 0 2 C14 2 24 8 24 27 Z" fill="#f6e7d0" '
          'stroke="#2a1a10" stroke-width="1"/>')
ROBOT = ('<path d="M0 -30 L0 -22" stroke="#d8dde6" stroke-width="2.2"/>'
         '<circle cx="0" cy="-31" r="3" fill="#ffcf40" stroke="#2a1a10" stroke-width="0.8"/>'
         '<rect x="-20" y="-22" width="40" height="32" rx="8" fill="#dfe4ec" stroke="#2a1a10" '
         'stroke-width="1"/>'
         '<rect x="-15" y="-16" width="30" height="14" rx="5" fill="#27313f"/>'
         '<circle cx="-7" cy="-9" r="3.4" fill="#6ff0ff"/><circle cx="7" cy="-9" r="3.4" '
         'fill="#6ff0ff"/>'
         '<path d="M-8 3 L8 3" stroke="#27313f" stroke-width="2" stroke-linecap="round"/>'
         '<rect x="-24" y="-12" width="4" height="12" rx="2" fill="#aab3c2" stroke="#2a1a10" '
         'stroke-width="0.8"/><rect x="20" y="-12" width="4" height="12" rx="2" fill="#aab3c2" '
         'stroke="#2a1a10" stroke-width="0.8"/>'
         '<path d="M-18 28 C-18 16 -10 13 0 13 C10 13 18 16 18 28 Z" fill="#aab3c2" '
         'stroke="#2a1a10" stroke-width="1"/>')


def trophy_shape(scale=1.0):
    return (f'<g transform="scale({scale})">'
            # handles
            '<path d="M-34 -52 C-58 -52 -60 -18 -30 -8" fill="none" stroke="#8a5a0c" '
            'stroke-width="9" stroke-linecap="round"/>'
            '<path d="M34 -52 C58 -52 60 -18 30 -8" fill="none" stroke="#8a5a0c" '
            'stroke-width="9" stroke-linecap="round"/>'
            '<path d="M-34 -52 C-58 -52 -60 -18 -30 -8" fill="none" stroke="#f2c84a" '
            'stroke-width="5" stroke-linecap="round"/>'
            '<path d="M34 -52 C58 -52 60 -18 30 -8" fill="none" stroke="#f2c84a" '
            'stroke-width="5" stroke-linecap="round"/>'
            # cup
            '<path d="M-40 -66 L40 -66 C40 -20 24 2 0 4 C-24 2 -40 -20 -40 -66 Z" '
            'fill="url(#gGold)" stroke="#5a3204" stroke-width="2"/>'
            '<ellipse cx="0" cy="-66" rx="40" ry="7" fill="#e8b830" stroke="#5a3204" '
            'stroke-width="2"/>'
            '<ellipse cx="0" cy="-65" rx="33" ry="4" fill="#8a5a0c"/>'
            '<path d="M-28 -50 C-28 -30 -20 -14 -8 -8" fill="none" stroke="#fff4b5" '
            'stroke-width="3" opacity="0.7" stroke-linecap="round"/>'
            '<path d="M0 -50 L5 -38 L18 -38 L8 -30 L12 -17 L0 -25 L-12 -17 L-8 -30 L-18 -38 '
            'L-5 -38 Z" fill="#fff0a0" stroke="#8a5a0c" stroke-width="1.2"/>'
            # stem and base
            '<path d="M-7 3 L7 3 L9 26 L-9 26 Z" fill="url(#gGold)" stroke="#5a3204" '
            'stroke-width="2"/>'
            '<ellipse cx="0" cy="14" rx="11" ry="4" fill="#c8321f" stroke="#5a3204" '
            'stroke-width="1.5"/>'
            '<path d="M-28 26 L28 26 L34 44 L-34 44 Z" fill="url(#gGold)" stroke="#5a3204" '
            'stroke-width="2"/>'
            '<rect x="-40" y="44" width="80" height="18" rx="3" fill="#4a2a14" stroke="#2a1a10" '
            'stroke-width="2"/>'
            '<rect x="-24" y="48" width="48" height="10" rx="2" fill="url(#gGold)" '
            'stroke="#5a3204" stroke-width="1"/>'
            '</g>')


def trophy():
    w, h = 160, 200
    body = (f'<ellipse cx="{w / 2}" cy="{h - 10}" rx="62" ry="8" fill="#000000" opacity="0.25"/>'
            f'<g transform="translate({w / 2} {h / 2 + 12})">{trophy_shape(1.2)}</g>')
    return svg(body, w, h, emblems.DEFS)


def panel(w, h, fill="gPanel", rim=True, radius=22):
    parts = [f'<rect x="4" y="7" width="{w - 8}" height="{h - 9}" rx="{radius}" fill="#000000" '
             'opacity="0.35"/>',
             f'<rect x="2" y="2" width="{w - 6}" height="{h - 8}" rx="{radius}" '
             f'fill="url(#{fill})" stroke="url(#gRim)" stroke-width="{4 if rim else 2}"/>',
             f'<rect x="10" y="10" width="{w - 22}" height="{h - 24}" rx="{radius - 8}" '
             'fill="none" stroke="#f2d27a" stroke-width="1" opacity="0.5"/>']
    return "".join(parts)


def corner_coins(w, h, inset=20):
    out = []
    for (x, y) in ((inset, inset), (w - inset - 4, inset), (inset, h - inset - 6),
                   (w - inset - 4, h - inset - 6)):
        out.append(emblems.place("O", x, y, 0.7))
    return "".join(out)


def score_panel():
    w, h = 340, 200
    body = panel(w, h) + corner_coins(w, h)
    return svg(body, w, h, UI_DEFS + emblems.DEFS)


def total_wins():
    w, h = 460, 320
    body = [panel(w, h, "gPanelDark")]
    cx, cy = w / 2, h / 2
    for (x, inner, fig) in ((cx - 110, "gBadgeBlue", PERSON), (cx + 110, "gBadgeRed", ROBOT)):
        body.append(f'<circle cx="{x}" cy="{cy - 25}" r="52" fill="url(#gRim)" '
                    f'stroke="{GOLD_DARK}" stroke-width="1.2"/>')
        body.append(f'<circle cx="{x}" cy="{cy - 25}" r="46" fill="url(#{inner})" '
                    'stroke="#3a2208" stroke-width="1"/>')
        body.append(f'<g transform="translate({x} {cy - 25}) scale(1.2)">{fig}</g>')
        # slot for the number of matches won (a label draws the number over it)
        body.append(f'<rect x="{x - 50}" y="{cy + 66}" width="100" height="50" rx="12" '
                    'fill="#000000" opacity="0.35" stroke="#f2d27a" stroke-width="1"/>')
    body.append(f'<g transform="translate({cx} {cy - 30})">{trophy_shape(0.42)}</g>')
    return svg("".join(body), w, h, UI_DEFS + emblems.DEFS)


def glow():
    w, h = 163, 226
    parts = []
    for i in range(10):
        inset = i * 2.2
        op = 0.05 + i * 0.045
        parts.append(f'<rect x="{inset + 1}" y="{inset + 1}" width="{w - 2 - 2 * inset}" '
                     f'height="{h - 2 - 2 * inset}" rx="{20 - i}" fill="none" stroke="#fff6c8" '
                     f'stroke-width="2.4" opacity="{op:.3f}"/>')
    parts.append(f'<rect x="22" y="22" width="{w - 44}" height="{h - 44}" rx="10" fill="none" '
                 'stroke="#ffffff" stroke-width="2.5" opacity="0.85"/>')
    return svg("".join(parts), w, h)


MARKERS = {"Yellow": ("#ffe45c", "#c89a06"), "White": ("#ffffff", "#a8b0b8"),
           "Green": ("#7ef07a", "#1f8a2a")}


def marker(name):
    light, dark = MARKERS[name]
    defs = (f'<radialGradient id="g" cx="0.38" cy="0.32" r="0.7"><stop offset="0" '
            f'stop-color="#ffffff"/><stop offset="0.35" stop-color="{light}"/>'
            f'<stop offset="1" stop-color="{dark}"/></radialGradient>')
    body = ('<circle cx="14" cy="15" r="11" fill="#000000" opacity="0.3"/>'
            '<circle cx="13" cy="13" r="11" fill="url(#g)" stroke="#2a2a2a" stroke-width="1"/>')
    return svg(body, 26, 28, defs)


BUTTON_STYLES = {
    "Button": ("#3f8f5a", "#1e5a34", 1.0),
    "ButtonHover": ("#56b072", "#2a6e42", 1.0),
    "ButtonPressed": ("#1e5a34", "#2f7d4a", 1.0),
    "ButtonDisabled": ("#7c8a80", "#545e58", 0.8),
}


def button(style):
    top, bottom, op = BUTTON_STYLES[style]
    w, h = 150, 66
    pressed = style == "ButtonPressed"
    defs = (f'<linearGradient id="b" x1="0" y1="0" x2="0" y2="1"><stop offset="0" '
            f'stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>'
            + UI_DEFS)
    dy = 3 if pressed else 0
    body = [f'<rect x="3" y="8" width="{w - 6}" height="{h - 10}" rx="16" fill="#000000" '
            f'opacity="{0.15 if pressed else 0.35}"/>',
            f'<rect x="2" y="{2 + dy}" width="{w - 4}" height="{h - 9}" rx="16" fill="url(#b)" '
            f'stroke="url(#gRim)" stroke-width="3" opacity="{op}"/>',
            f'<path d="M16 {7 + dy} L{w - 16} {7 + dy}" stroke="#ffffff" stroke-width="2" '
            f'opacity="0.25" stroke-linecap="round"/>']
    return svg("".join(body), w, h, defs)


def banner():
    w, h = 560, 96
    defs = ('<linearGradient id="gb" x1="0" y1="0" x2="0" y2="1"><stop offset="0" '
            'stop-color="#8e1a1e"/><stop offset="1" stop-color="#5a0c10"/></linearGradient>'
            + UI_DEFS)
    body = (f'<path d="M0 20 L40 14 L40 82 L0 76 L18 48 Z" fill="#5a0c10" stroke="#2a0406" '
            'stroke-width="1.5"/>'
            f'<path d="M{w} 20 L{w - 40} 14 L{w - 40} 82 L{w} 76 L{w - 18} 48 Z" fill="#5a0c10" '
            'stroke="#2a0406" stroke-width="1.5"/>'
            f'<rect x="28" y="6" width="{w - 56}" height="{h - 16}" rx="12" fill="url(#gb)" '
            'stroke="url(#gRim)" stroke-width="4"/>'
            f'<rect x="38" y="14" width="{w - 76}" height="{h - 32}" rx="7" fill="none" '
            'stroke="#f2d27a" stroke-width="1" opacity="0.6"/>')
    return svg(body, w, h, defs)


def logo():
    w, h = 640, 250
    defs = UI_DEFS + emblems.DEFS
    fan = []
    for (angle, suit) in ((-27, "O"), (-9, "C"), (9, "E"), (27, "B")):
        fan.append(f'<g transform="translate({w / 2} 190) rotate({angle}) translate(-34 -180)">'
                   '<rect x="2" y="3" width="68" height="102" rx="7" fill="#000000" '
                   'opacity="0.3"/>'
                   '<rect width="68" height="102" rx="7" fill="#fffdf8" stroke="#5a4a3a" '
                   'stroke-width="1.2"/>'
                   '<rect x="4" y="4" width="60" height="94" rx="4" fill="none" '
                   f'stroke="{emblems.INDEX_COLOUR[suit]}" stroke-width="0.8"/>'
                   + emblems.place(suit, 34, 51, 1.45 if suit in "OC" else 1.3) + "</g>")
    title = "TOLVENA"
    text_h = 72
    top = 160
    shadow = font.text(title, w / 2 + 3, top + 4, text_h, "#1a0e06", weight=1.5, anchor="middle",
                       opacity=0.55)
    outline = font.text(title, w / 2, top, text_h, "#5a3204", weight=1.65, anchor="middle")
    fill = font.text(title, w / 2, top, text_h, "#ffd95a", weight=1.0, anchor="middle")
    shine = font.text(title, w / 2 - 0.6, top - 0.8, text_h, "#fff6c8", weight=0.35,
                      anchor="middle", opacity=0.7)
    return svg("".join(fan) + shadow + outline + fill + shine, w, h, defs)


def toggle(on):
    s = 44
    body = [f'<rect x="3" y="5" width="{s - 6}" height="{s - 6}" rx="9" fill="#000000" '
            'opacity="0.3"/>',
            f'<rect x="2" y="2" width="{s - 6}" height="{s - 6}" rx="9" fill="#fffdf6" '
            'stroke="url(#gRim)" stroke-width="3"/>']
    if on:
        body.append('<path d="M10 21 L18 29 L33 11" fill="none" stroke="#2f8f52" '
                    'stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>')
    return svg("".join(body), s, s, UI_DEFS)


def slider_track():
    w, h = 320, 18
    body = (f'<rect x="1" y="3" width="{w - 2}" height="{h - 6}" rx="6" fill="#0e2a18" '
            'stroke="url(#gRim)" stroke-width="2"/>'
            f'<rect x="6" y="7" width="{w - 12}" height="3" rx="1.5" fill="#ffffff" opacity="0.1"/>')
    return svg(body, w, h, UI_DEFS)


def slider_knob():
    s = 36
    body = ('<circle cx="19" cy="20" r="15" fill="#000000" opacity="0.3"/>'
            '<circle cx="18" cy="18" r="15" fill="url(#gRim)" stroke="#5a3204" stroke-width="1.5"/>'
            '<circle cx="18" cy="18" r="8" fill="#c8321f" stroke="#5a3204" stroke-width="1"/>')
    return svg(body, s, s, UI_DEFS)


def card_shadow():
    """A soft shadow drawn under every card: the card's outline spread by 6 px each side."""
    w, h = 135, 198
    parts = []
    for i in range(7):
        inset = i
        parts.append(f'<rect x="{inset}" y="{inset}" width="{w - 2 * inset}" height="{h - 2 * inset}" '
                     f'rx="{15 - i}" fill="#000000" opacity="0.05"/>')
    return svg("".join(parts), w, h)


def app_icon():
    """The window's icon: two cards fanned on a round green cloth."""
    s = 128
    body = [f'<circle cx="64" cy="64" r="62" fill="url(#gFeltIcon)" stroke="#0b3a1e" '
            'stroke-width="2"/>']
    for (x, y, angle, suit) in ((48, 68, -16, "E"), (80, 66, 14, "O")):
        body.append(f'<g transform="translate({x} {y}) rotate({angle}) translate(-27 -41)">'
                    '<rect x="2" y="3" width="54" height="82" rx="6" fill="#000000" '
                    'opacity="0.3"/>'
                    '<rect width="54" height="82" rx="6" fill="#fffdf8" stroke="#5a4a3a" '
                    'stroke-width="1.2"/>'
                    + emblems.place(suit, 27, 41, 1.55 if suit == "O" else 1.15) + "</g>")
    defs = ('<radialGradient id="gFeltIcon" cx="0.45" cy="0.4" r="0.7"><stop offset="0" '
            'stop-color="#3aa862"/><stop offset="1" stop-color="#145a2c"/></radialGradient>'
            + emblems.DEFS)
    return svg("".join(body), s, s, defs)


def all_images():
    return {
        "AppIcon": app_icon(),
        "CardShadow": card_shadow(),
        "Felt": felt(),
        "PlayerIcon": badge("gBadgeBlue", PERSON, "TÚ", "#8e1a1e"),
        "PlayerIconEn": badge("gBadgeBlue", PERSON, "YOU", "#8e1a1e"),
        "CpuIcon": badge("gBadgeRed", ROBOT, "CPU", "#1d3f78"),
        "RivalIcon": badge("gBadgeRed", PERSON, "RIVAL", "#1d3f78"),
        "trophy": trophy(),
        "totalwinsplayers": total_wins(),
        "Score": score_panel(),
        "Glow": glow(),
        "CircleYellow": marker("Yellow"),
        "CircleWhite": marker("White"),
        "CircleGreen": marker("Green"),
        "Button": button("Button"),
        "ButtonHover": button("ButtonHover"),
        "ButtonPressed": button("ButtonPressed"),
        "ButtonDisabled": button("ButtonDisabled"),
        "Panel": svg(panel(480, 320), 480, 320, UI_DEFS),
        "Banner": banner(),
        "Logo": logo(),
        "ToggleOn": toggle(True),
        "ToggleOff": toggle(False),
        "SliderTrack": slider_track(),
        "SliderKnob": slider_knob(),
    }
