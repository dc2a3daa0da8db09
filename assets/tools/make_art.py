#!/usr/bin/env python3
"""Writes the game's art (SVG) and sounds (WAV) into assets/. Python 3 standard library only.

    python3 assets/tools/make_art.py        # from the repository root, or from anywhere
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cards  # noqa: E402
import sounds  # noqa: E402
import ui  # noqa: E402

ASSETS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def write(rel, text):
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    for name, text in cards.all_cards().items():
        write(f"Images/Cards/{name}.svg", text)
    for name, text in cards.all_suit_marks().items():
        write(f"Images/Suits/{name}.svg", text)
    for name, text in ui.all_images().items():
        write(f"Images/{name}.svg", text)
    for name, data in sounds.all_sounds().items():
        path = os.path.join(ASSETS, "Sounds", name + ".wav")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
