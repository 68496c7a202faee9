#!/usr/bin/env python3
"""Writes the program's icon for desktop menus in the placeholder art's style
(packimage.py): a rounded square with the game's initials, at the sizes the
hicolor icon theme looks for.

    python3 assets/tools/make_icon.py OUT_DIR     -> OUT_DIR/<N>x<N>/brightvale.png
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import packimage  # noqa: E402

SIZES = (48, 128, 256)
FILL = (236, 96, 150, 255)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUT_DIR")
    for side in SIZES:
        data = packimage.encode_png(side, side, packimage.render(side, side, "round", FILL, "Bv"))
        path = os.path.join(sys.argv[1], "%dx%d" % (side, side), "brightvale.png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if not (os.path.exists(path) and open(path, "rb").read() == data):
            with open(path, "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
