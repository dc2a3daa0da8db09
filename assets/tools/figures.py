"""The face cards (sota, caballo, rey) and the joker's jester.

Figures are drawn in a 100 x 150 box, y down, that the card places in its middle; each
figure holds its suit's emblem.
"""

import emblems

INK = "#2a1a10"
SKIN = "#f6d3ae"
SKIN_SHADE = "#e4b48a"
GOLD = "#e8b830"
HAIR = "#6b3e1e"
# tunic, second colour, for each suit
CLOTHES = {
    "O": ("#c0392b", "#2e5d9f"),
    "C": ("#2e5d9f", "#c0392b"),
    "E": ("#2f7d4f", "#c0392b"),
    "B": ("#c0392b", "#2f7d4f"),
}
HORSE = {
    "O": ("#f1ece2", "#b8ad98"),
    "C": ("#a8622f", "#5c2f12"),
    "E": ("#6e4428", "#2b170a"),
    "B": ("#cfcabf", "#6f6a60"),
}

DEFS = """
<radialGradient id="gShadow" cx="0.5" cy="0.5" r="0.5">
  <stop offset="0" stop-color="#000000" stop-opacity="0.28"/>
  <stop offset="1" stop-color="#000000" stop-opacity="0"/>
</radialGradient>
"""

BOX_X, BOX_Y = 11.5, 19.0


def p(d, fill, stroke=INK, width=0.9, extra=""):
    return (f'<path d="{d}" fill="{fill}" stroke="{stroke}" stroke-width="{width}" '
            f'stroke-linejoin="round"{extra}/>')


def face(cx, cy, beard=None, young=True):
    s = []
    s.append(f'<ellipse cx="{cx}" cy="{cy}" rx="8.6" ry="9.8" fill="{SKIN}" stroke="{INK}" '
             'stroke-width="0.9"/>')
    s.append(f'<ellipse cx="{cx - 4.6}" cy="{cy + 3.2}" rx="2" ry="1.3" fill="#f0a08a" '
             'opacity="0.6"/>')
    s.append(f'<ellipse cx="{cx + 4.6}" cy="{cy + 3.2}" rx="2" ry="1.3" fill="#f0a08a" '
             'opacity="0.6"/>')
    s.append(f'<circle cx="{cx - 3.3}" cy="{cy - 0.2}" r="1" fill="{INK}"/>')
    s.append(f'<circle cx="{cx + 3.3}" cy="{cy - 0.2}" r="1" fill="{INK}"/>')
    s.append(f'<path d="M{cx - 5} {cy - 2.6} Q{cx - 3.3} {cy - 3.6} {cx - 1.8} {cy - 2.6} '
             f'M{cx + 1.8} {cy - 2.6} Q{cx + 3.3} {cy - 3.6} {cx + 5} {cy - 2.6}" fill="none" '
             f'stroke="{HAIR}" stroke-width="0.7" stroke-linecap="round"/>')
    s.append(f'<path d="M{cx} {cy + 0.5} L{cx - 1.1} {cy + 3.6} L{cx + 0.8} {cy + 3.8}" '
             f'fill="none" stroke="{SKIN_SHADE}" stroke-width="0.8" stroke-linecap="round"/>')
    if beard:
        s.append(p(f"M{cx - 8.4} {cy + 1} C{cx - 8.6} {cy + 14} {cx - 4} {cy + 19} {cx} {cy + 20} "
                   f"C{cx + 4} {cy + 19} {cx + 8.6} {cy + 14} {cx + 8.4} {cy + 1} "
                   f"C{cx + 6.5} {cy + 7} {cx + 4} {cy + 8.5} {cx} {cy + 8.5} "
                   f"C{cx - 4} {cy + 8.5} {cx - 6.5} {cy + 7} {cx - 8.4} {cy + 1} Z", beard,
                   width=0.8))
        s.append(p(f"M{cx - 4.5} {cy + 6.2} Q{cx} {cy + 3.6} {cx + 4.5} {cy + 6.2} "
                   f"Q{cx} {cy + 5.6} {cx - 4.5} {cy + 6.2} Z", beard, width=0.6))
        s.append(f'<path d="M{cx - 1.8} {cy + 10} Q{cx} {cy + 10.8} {cx + 1.8} {cy + 10}" '
                 'fill="none" stroke="#a0443a" stroke-width="0.8" stroke-linecap="round"/>')
    else:
        s.append(f'<path d="M{cx - 2.4} {cy + 6} Q{cx} {cy + 7.6} {cx + 2.4} {cy + 6}" fill="none" '
                 'stroke="#a0443a" stroke-width="0.9" stroke-linecap="round"/>')
    return "".join(s)


def hand(x, y):
    return (f'<circle cx="{x}" cy="{y}" r="3.6" fill="{SKIN}" stroke="{INK}" '
            'stroke-width="0.8"/>')


def emblem_in_hand(suit, hx, hy, pose):
    """The suit's emblem held at the hand (hx, hy). pose "up" raises it, "down" holds it low."""
    if suit == "O":
        return emblems.place("O", hx + 1, hy - 10 if pose == "up" else hy, 1.3)
    if suit == "C":
        return emblems.place("C", hx + 0.5, hy - 12.5, 1.05)
    if suit == "E":
        if pose == "down":
            s = 1.15
            return emblems.place("E", hx, hy + 21 * s, s, 180)
        if pose == "diag":
            s = 0.95
            return (f'<g transform="translate({hx} {hy}) rotate(28)">'
                    + emblems.place("E", 0, -21 * s, s) + "</g>")
        s = 1.05
        return emblems.place("E", hx, hy - 21 * s, s)
    # bastos
    if pose == "diag":
        return (f'<g transform="translate({hx} {hy}) rotate(24)">'
                + emblems.place("B", 0, -14, 1.05) + "</g>")
    return emblems.place("B", hx, hy - 4, 1.3)


def sota(suit):
    main, second = CLOTHES[suit]
    raised = suit in ("O", "C")
    s = ['<ellipse cx="50" cy="146" rx="28" ry="4" fill="url(#gShadow)"/>']
    # legs and shoes
    s.append(p("M38.5 100 L46.5 100 L45.5 141 L39 141 Z", second))
    s.append(p("M53.5 100 L61.5 100 L61 141 L54.5 141 Z", second))
    s.append(f'<ellipse cx="40.5" cy="142.5" rx="7" ry="3.4" fill="#4a2a14" stroke="{INK}" '
             'stroke-width="0.8"/>')
    s.append(f'<ellipse cx="59.5" cy="142.5" rx="7" ry="3.4" fill="#4a2a14" stroke="{INK}" '
             'stroke-width="0.8"/>')
    # left arm, hanging, behind the tunic's edge
    s.append(p("M36 55 C28 59 25.5 72 26 88 L33 89 C33 77 35 67 40 61 Z", second))
    s.append(hand(29.5, 91))
    if not raised:
        s.append(emblem_in_hand(suit, 73, 79, "down"))
    # tunic
    s.append(p("M35.5 52 L64.5 52 L76 104 Q50 111 24 104 Z", main))
    s.append('<path d="M39 56 L30 102 M61 56 L70 102" fill="none" stroke="#ffffff" '
             'stroke-width="0.8" opacity="0.35"/>')
    s.append(f'<path d="M24.5 103.5 Q50 110.5 75.5 103.5" fill="none" stroke="{GOLD}" '
             'stroke-width="3"/>')
    s.append(f'<path d="M50 57 L50 107" stroke="{GOLD}" stroke-width="2"/>')
    for y in (62, 70, 90, 98):
        s.append(f'<circle cx="50" cy="{y}" r="1.3" fill="#fff4b5" stroke="{INK}" '
                 'stroke-width="0.4"/>')
    s.append(p("M30.2 78 L69.8 78 L70.8 83.5 L29.2 83.5 Z", "#6b3a16", width=0.7))
    s.append(p("M46.5 77.3 L53.5 77.3 L53.5 84.2 L46.5 84.2 Z", GOLD, width=0.6))
    # right arm
    if raised:
        s.append(p("M60 54 C68 52 74 45 76 37 L82.5 39 C80.5 49 74 59 66 62.5 Z", second))
        s.append(emblem_in_hand(suit, 79.5, 35.5, "up"))
        s.append(hand(79.5, 35.5))
    else:
        s.append(p("M62 54 C70 58 75 67 75.5 77 L69 78.5 C68.5 70 65 64 60 61 Z", second))
        s.append(hand(72.5, 79))
    # collar, neck, head
    s.append(f'<rect x="46" y="43" width="8" height="9" fill="{SKIN_SHADE}" stroke="{INK}" '
             'stroke-width="0.7"/>')
    s.append(p("M36.5 51 Q50 60 63.5 51 Q50 45.5 36.5 51 Z", "#ffffff", width=0.8))
    s.append(p("M39 51.5 L42 54.5 L45 52.6 L48 55.5 L51 52.8 L54 55.5 L57 52.6 L60 54.5 L62 51.8",
               "none", stroke="#b0a890", width=0.5))
    s.append(p("M40.6 40 C38.8 30 42 24.5 50 24.5 C58 24.5 61.2 30 59.4 40 "
               "C58 34 55 31 50 31 C45 31 42 34 40.6 40 Z", HAIR, width=0.7))
    s.append(face(50, 36.5))
    s.append(p("M40.5 41 C39 45 39.5 48 42 48.5 C41.5 45 41.8 43 42.6 40.5 Z", HAIR, width=0.6))
    s.append(p("M59.5 41 C61 45 60.5 48 58 48.5 C58.5 45 58.2 43 57.4 40.5 Z", HAIR, width=0.6))
    # beret and feather
    s.append(p("M63 22 C70 10 81 9 86 13.5 C78 14 70 18 64.5 25.5 Z", "#fbf6ea", width=0.7))
    s.append(p("M37.5 30.5 C36.5 21 47 17.5 56 18.5 C63 19.5 66 23.5 64.5 28 "
               "C57 25.5 45 26 37.5 30.5 Z", main, width=0.8))
    s.append(f'<path d="M38.5 29.2 C46 25.8 56 25.5 64 27.2" fill="none" stroke="{GOLD}" '
             'stroke-width="1.6"/>')
    return "".join(s)


def caballo(suit):
    main, second = CLOTHES[suit]
    coat, dark = HORSE[suit]
    s = ['<ellipse cx="52" cy="145" rx="40" ry="4.5" fill="url(#gShadow)"/>']
    # far legs (darker)
    s.append(p("M69 108 L75 108 L79 140 L72.5 141 Z", dark, width=0.8))
    s.append(p("M34 106 C30 112 24 116 18 116 L17 121 C25 122 33 118 40 110 Z", dark, width=0.8))
    # tail
    s.append(p("M81 94 C93 98 96 114 91 130 C89 118 87 107 79 101 Z", dark, width=0.8))
    # body and near legs
    s.append(p("M62 108 L68 108 L67.5 141 L61 141 Z", coat))
    s.append(p("M38 107 L44.5 108 L43.5 141 L37 141 Z", coat))
    for (x, y) in ((40.2, 141.5), (64.2, 141.5), (75.7, 140.8)):
        s.append(f'<rect x="{x - 3.7}" y="{y - 1.5}" width="7.4" height="4" rx="1.2" '
                 f'fill="#3b2412" stroke="{INK}" stroke-width="0.7"/>')
    s.append(f'<rect x="14" y="115.5" width="4.5" height="6.5" rx="1.2" fill="#3b2412" '
             f'stroke="{INK}" stroke-width="0.7"/>')
    s.append(f'<ellipse cx="56" cy="99" rx="28" ry="14.5" fill="{coat}" stroke="{INK}" '
             'stroke-width="0.9"/>')
    # neck, head, mane
    s.append(p("M31 99 C24 88 21.5 77 23.5 65 L36.5 63 C37.5 76 40 86 45 93 Z", coat))
    s.append(p("M24.5 66 C20 60.5 13.5 63 7.5 74 C5.8 78 7.8 81.8 12 80.6 "
               "C16 79 20 77 26.5 76.5 Z", coat))
    s.append(p("M26.5 64.5 L28.5 56.5 L32 64.5 Z", coat, width=0.8))
    s.append(f'<circle cx="20.5" cy="68" r="1.1" fill="{INK}"/>')
    s.append(f'<circle cx="10" cy="77.6" r="0.8" fill="{INK}"/>')
    s.append(p("M32 60.5 C39 69 42 81 47 92 L42.5 93.5 C38 84 34 74 29 63 Z", dark, width=0.7))
    # bridle and reins
    s.append(f'<path d="M24 66 L16 79 M12 74 L25 73.5" fill="none" stroke="#5a1e0c" '
             'stroke-width="1.1"/>')
    s.append(f'<path d="M16 76 C30 80 40 72 52 70" fill="none" stroke="#5a1e0c" '
             'stroke-width="0.8"/>')
    # saddle cloth
    s.append(p("M42 86 L71 86 L73.5 111 L40 111 Z", main, width=0.8))
    s.append(f'<path d="M40.5 109 L73 109" stroke="{GOLD}" stroke-width="2.4"/>')
    s.append(f'<path d="M42 88.5 L71 88.5" stroke="{GOLD}" stroke-width="1.2"/>')
    # rider: body, near leg, arms, head and hat
    s.append(p("M46 58 L62 58 L66.5 89 L43.5 89 Z", main))
    s.append(f'<path d="M54 60 L54 88" stroke="{GOLD}" stroke-width="1.6"/>')
    s.append(p("M44 86 L63 86 L60.5 108 L57 121 L50.5 120 L52.5 106 L48 96 Z", second))
    s.append(p("M49.5 117 L58 117 L60 124 L47 124.5 Z", "#4a2a14", width=0.8))
    s.append(f'<path d="M51 125 L58 125" stroke="{GOLD}" stroke-width="1.4"/>')
    s.append(p("M47 60 C42 64 43 70 50 72 L52 67.5 C49 66.5 48.5 64.5 50.5 62 Z", second,
               width=0.8))
    s.append(hand(51.5, 70))
    pose = "diag" if suit in ("E", "B") else "up"
    if suit in ("E", "B"):
        s.append(p("M59 60 C66 56 70 52 72 46 L78 48.5 C76 56 70 63 62 66.5 Z", second))
        s.append(emblem_in_hand(suit, 75, 47, pose))
        s.append(hand(75, 47))
    else:
        s.append(p("M59 60 C66 55 71 47 72.5 38 L79 39.5 C77.5 50 71 61 62 66.5 Z", second))
        s.append(emblem_in_hand(suit, 76, 36, pose))
        s.append(hand(76, 36))
    s.append(f'<rect x="50.5" y="47" width="7" height="9" fill="{SKIN_SHADE}" stroke="{INK}" '
             'stroke-width="0.7"/>')
    s.append(p("M45 57 Q54 63 63 57 Q54 53 45 57 Z", "#ffffff", width=0.7))
    s.append(face(54, 44))
    s.append(p("M45.6 46.5 C44 41 45 37 47 35.5 L47.5 42 Z", HAIR, width=0.6))
    # broad hat with a band
    s.append(f'<ellipse cx="54" cy="36" rx="15" ry="3.4" fill="{second}" stroke="{INK}" '
             'stroke-width="0.8"/>')
    s.append(p("M46 36 C45.5 27 48.5 23.5 54 23.5 C59.5 23.5 62.5 27 62 36 Z", second, width=0.8))
    s.append(f'<path d="M46.2 33 L61.8 33" stroke="{GOLD}" stroke-width="1.6"/>')
    return "".join(s)


def rey(suit):
    main, second = CLOTHES[suit]
    s = ['<ellipse cx="50" cy="146.5" rx="36" ry="4" fill="url(#gShadow)"/>']
    # cape
    s.append(p("M31 50 C22 72 16.5 110 14.5 145 L85.5 145 C83.5 110 78 72 69 50 Z", second))
    s.append(f'<path d="M31 51 C22 72 16.5 110 14.5 144.5 M69 51 C78 72 83.5 110 85.5 144.5" '
             f'fill="none" stroke="{GOLD}" stroke-width="1.6"/>')
    # robe
    s.append(p("M36.5 52 L63.5 52 C67.5 80 71.5 110 73.5 145 L26.5 145 C28.5 110 32.5 80 36.5 52 Z",
               main))
    s.append('<path d="M40 60 L33 140" stroke="#ffffff" stroke-width="1" opacity="0.3"/>')
    # ermine bands
    s.append(p("M26.8 138 L73.2 138 L73.5 145 L26.5 145 Z", "#fbf8f0", width=0.7))
    s.append(p("M46.5 58 L53.5 58 L54 138 L46 138 Z", "#fbf8f0", width=0.7))
    spots = []
    for x in range(30, 72, 7):
        spots.append(f'<path d="M{x} 140 l0.8 3 l0.8 -3 Z"/>')
    for y in range(64, 136, 12):
        spots.append(f'<path d="M50 {y} l0.8 3 l0.8 -3 Z" transform="translate(-0.8 0)"/>')
    s.append('<g fill="#1a1410">' + "".join(spots) + "</g>")
    s.append(p("M30 84 L70 84 L70.6 89 L29.4 89 Z", "#6b3a16", width=0.7))
    s.append(p("M46 83.2 L54 83.2 L54 89.8 L46 89.8 Z", GOLD, width=0.6))
    s.append(f'<circle cx="50" cy="86.5" r="1.6" fill="#c8321f"/>')
    # left hand on the belt
    s.append(p("M37 56 C30.5 62 29.5 74 32.5 84 L38.5 82 C37 74 37.5 66 41 61 Z", second))
    s.append(hand(37, 84.5))
    # right arm and emblem
    if suit in ("O", "C"):
        s.append(p("M62 56 C70 59 75 65 77.5 72 L71.5 76 C69.5 70 66 66 61 64 Z", second))
        s.append(emblem_in_hand(suit, 76, 74.5, "low"))
        s.append(hand(76, 74.5))
    else:
        s.append(p("M62 56 C70 59 75 65 77.5 72 L71.5 76 C69.5 70 66 66 61 64 Z", second))
        s.append(emblem_in_hand(suit, 76, 74.5, "up"))
        s.append(hand(76, 74.5))
    # ermine collar
    s.append(p("M33 50 Q50 62 67 50 L69.5 57 Q50 70 30.5 57 Z", "#fbf8f0", width=0.8))
    s.append('<g fill="#1a1410"><path d="M36 56 l0.8 3 l0.8 -3 Z"/><path d="M43 60 l0.8 3 '
             'l0.8 -3 Z"/><path d="M56 60 l0.8 3 l0.8 -3 Z"/><path d="M63 56 l0.8 3 l0.8 -3 Z"/>'
             '</g>')
    # head, beard and crown
    s.append(p("M41 38 C39.5 31 43 27 50 27 C57 27 60.5 31 59 38 Z", "#8a8072", width=0.6))
    s.append(face(50, 38, beard="#cfc6b6"))
    s.append(p("M39.8 31 L39.8 17.5 L44.8 23 L50 13.5 L55.2 23 L60.2 17.5 L60.2 31 Z",
               "url(#gGold)", width=0.8))
    s.append(p("M39.8 27 L60.2 27 L60.2 31 L39.8 31 Z", "#d9a11c", width=0.7))
    for (x, y, c) in ((39.8, 17, "#c8321f"), (50, 13, "#c8321f"), (60.2, 17, "#c8321f"),
                      (45, 29, "#2e5d9f"), (50, 29, "#c8321f"), (55, 29, "#2e5d9f")):
        s.append(f'<circle cx="{x}" cy="{y}" r="1.35" fill="{c}" stroke="{INK}" '
                 'stroke-width="0.4"/>')
    return "".join(s)


def figure(number, suit):
    draw = {10: sota, 11: caballo, 12: rey}[number]
    return (f'<g transform="translate({BOX_X + 3.5} {BOX_Y + 1}) scale(0.93)">' + draw(suit)
            + "</g>")


def jester():
    s = [f'<g transform="translate({BOX_X} {BOX_Y})">']
    s.append('<ellipse cx="50" cy="146" rx="34" ry="4" fill="url(#gShadow)"/>')
    # harlequin body
    s.append(p("M32 104 L68 104 L80 145 L20 145 Z", "#6a2c8c"))
    diamonds = []
    for row in range(4):
        y = 109 + row * 10
        for col in range(-3, 4):
            x = 50 + col * 10 + (5 if row % 2 else 0)
            half = 18 + (y - 104) * (12 / 41)
            if abs(x - 50) + 5 <= half and y + 5 <= 145:
                fill = "#e8b830" if (row + col) % 2 else "#c0392b"
                diamonds.append(f'<path d="M{x} {y - 5} L{x + 5} {y} L{x} {y + 5} L{x - 5} {y} Z" '
                                f'fill="{fill}"/>')
    s.append("".join(diamonds))
    # ruff collar
    pts = []
    for i in range(13):
        x = 26 + i * 4
        y = 100 + (5 if i % 2 else 0)
        pts.append(f"{x} {y}")
    s.append(p("M26 100 L" + " L".join(pts) + " L74 100 Q50 92 26 100 Z", "#fbf6ea", width=0.8))
    # face
    s.append(f'<ellipse cx="50" cy="74" rx="15" ry="18" fill="{SKIN}" stroke="{INK}" '
             'stroke-width="1"/>')
    s.append('<ellipse cx="42" cy="80" rx="3.4" ry="2.4" fill="#f08a80" opacity="0.7"/>')
    s.append('<ellipse cx="58" cy="80" rx="3.4" ry="2.4" fill="#f08a80" opacity="0.7"/>')
    s.append(f'<path d="M41 71 Q44 67.5 47 71 M53 71 Q56 67.5 59 71" fill="none" stroke="{INK}" '
             'stroke-width="1.3" stroke-linecap="round"/>')
    s.append(f'<path d="M40.5 66 L46 64.5 M54 64.5 L59.5 66" fill="none" stroke="{INK}" '
             'stroke-width="0.9" stroke-linecap="round"/>')
    s.append('<circle cx="50" cy="77" r="2.6" fill="#d6453a"/>')
    s.append(p("M41 84 Q50 93 59 84 Q50 88 41 84 Z", "#a0243a", width=0.9))
    # three-pointed hat with bells
    s.append(p("M35 64 C30 48 20 40 9 42 C18 44 26 52 36 58 Z", "#c0392b"))
    s.append(p("M65 64 C70 48 80 40 91 42 C82 44 74 52 64 58 Z", "#2f7d4f"))
    s.append(p("M36 62 C36 42 44 26 50 14 C56 26 64 42 64 62 Z", "#6a2c8c"))
    s.append(p("M35 59 C42 54 58 54 65 59 L66 66 C58 61 42 61 34 66 Z", GOLD))
    for (x, y) in ((9, 42), (50, 13), (91, 42)):
        s.append(f'<circle cx="{x}" cy="{y}" r="4" fill="url(#gCoin)" stroke="{INK}" '
                 'stroke-width="0.8"/>')
        s.append(f'<path d="M{x - 2} {y + 1} L{x + 2} {y + 1}" stroke="{INK}" stroke-width="0.7"/>')
    s.append("</g>")
    return "".join(s)
