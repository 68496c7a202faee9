"""Placeholder images: a coloured shape with a darker border and a label, written as RGBA PNG.

Everything is integer arithmetic on fixed inputs, so the same name, size and style
always give the same bytes (for a given zlib).
"""

import colorsys
import hashlib
import math
import struct
import zlib

import packfont

SHAPES = ("rect", "round", "circle", "frame")
MAX_SIDE = 4096  # pixels; a placeholder larger than this is an authoring mistake
MAX_LABEL_SCALE = 8  # label pixels per font pixel, at most
LINE_GAP = 2  # font pixels between the lines of a wrapped label


def colour_for(name):
    """A stable, pleasant (r, g, b) picked from a hash of name."""
    h = hashlib.sha1(name.encode("utf-8")).digest()
    hue = (h[0] << 8 | h[1]) % 360 / 360.0
    sat = 0.45 + h[2] % 25 / 100.0
    val = 0.75 + h[3] % 16 / 100.0
    return tuple(int(round(c * 255)) for c in colorsys.hsv_to_rgb(hue, sat, val))


def frame_band(width, height):
    """The width in pixels of a frame's band (the "frame" shape: a rectangle with its middle left clear)."""
    return max(2, min(width, height) // 16)


def _spans(width, height, shape):
    """For every row, the [left, right) run of pixels inside the shape (right <= left: none); a frame's
    outline (its middle is cleared afterwards)."""
    if shape in ("rect", "frame"):
        return [(0, width)] * height
    if shape == "round":
        r = max(1, min(width, height) // 6)
        spans = []
        for y in range(height):
            # Distance (doubled, so it stays an integer) of the pixel centre from the corner circle's centre.
            dy = 0
            if y < r:
                dy = 2 * r - 2 * y - 1
            elif y >= height - r:
                dy = 2 * (y - (height - r)) + 1
            if dy == 0:
                spans.append((0, width))
                continue
            m = math.isqrt(max(0, 4 * r * r - dy * dy))
            inset = max(0, -(-(2 * r - 1 - m) // 2))  # ceil((2r - 1 - m) / 2)
            spans.append((inset, width - inset))
        return spans
    # circle: the ellipse inscribed in the image; a pixel is inside when its centre is.
    spans = []
    w2, h2 = width * width, height * height
    for y in range(height):
        b = 2 * y + 1 - height
        m = math.isqrt(w2 * (h2 - b * b) // h2)
        left = -(-(width - 1 - m) // 2)
        right = (width - 1 + m) // 2 + 1
        spans.append((left, right) if right > left else (0, 0))
    return spans


def _box_fits(width, height, shape, box_w, box_h):
    """True when a box_w x box_h box centred in the image lies inside the shape (shapes are convex
    and symmetric, so checking one corner is enough)."""
    if box_w > width or box_h > height or shape == "frame":
        return False
    if shape == "rect":
        return True
    if shape == "circle":
        return box_w * box_w * height * height + box_h * box_h * width * width <= width * width * height * height
    r = max(1, min(width, height) // 6)
    # Corner of the box, doubled coordinates, relative to the top-left corner circle's centre.
    cx = (width - box_w) - 2 * r
    cy = (height - box_h) - 2 * r
    if cx >= 0 or cy >= 0:
        return True
    return cx * cx + cy * cy <= 4 * r * r


def _wrappings(label):
    """The ways of writing label: on one line, then its words on two or three balanced lines."""
    yield [label]
    words = label.split()
    for n in range(2, min(3, len(words)) + 1):
        lines, rest = [], list(words)
        for k in range(n, 0, -1):
            # Take words until this line holds about its share of what is left.
            share = (len(" ".join(rest)) + k - 1) // k
            line = [rest.pop(0)]
            while len(rest) > k - 1 and len(" ".join(line + rest[:1])) <= share:
                line.append(rest.pop(0))
            lines.append(" ".join(line))
        yield lines


def _label_layout(width, height, shape, label):
    """(scale, [(x, y, line)]) of the label centred in the shape, at the largest scale at which
    it fits on one line or wrapped at its spaces, or None when it does not fit at all."""
    if not label:
        return None
    margin = 2  # clear pixels between the label and the border, each side
    best = None
    for lines in _wrappings(label):
        sizes = [packfont.text_size(line) for line in lines]
        cols = max(c for c, _ in sizes)
        rows = sum(r for _, r in sizes) + LINE_GAP * (len(lines) - 1)
        for scale in range(MAX_LABEL_SCALE, 0, -1):
            if best and scale <= best[0]:
                break
            tw, th = cols * scale, rows * scale
            if _box_fits(width, height, shape, tw + 2 * margin + 2, th + 2 * margin + 2):
                y, placed = (height - th) // 2, []
                for line, (c, r) in zip(lines, sizes):
                    placed.append(((width - c * scale) // 2, y, line))
                    y += (r + LINE_GAP) * scale
                best = (scale, placed)
                break
    return best


def render(width, height, shape="rect", rgba=None, label="", name=""):
    """Raw RGBA rows (bytes per row: width * 4) of a placeholder.

    rgba: (r, g, b, a) of the fill, or None to pick a colour from name.
    label: text drawn centred where it fits at scale 1 or more.
    """
    if shape not in SHAPES:
        raise ValueError("unknown shape " + shape)
    if not (1 <= width <= MAX_SIDE and 1 <= height <= MAX_SIDE):
        raise ValueError("size %dx%d out of range" % (width, height))
    if rgba is None:
        rgba = colour_for(name) + (255,)
    r, g, b, a = rgba
    fill = bytes((r, g, b, a))
    border = bytes((r * 3 // 5, g * 3 // 5, b * 3 // 5, a))
    clear = bytes(4)
    spans = _spans(width, height, shape)

    rows = []
    for y, (left, right) in enumerate(spans):
        if right <= left:
            rows.append(bytearray(clear * width))
            continue
        # Border pixels are the ends of the run and whatever the rows above or below do not cover.
        up = spans[y - 1] if y > 0 else (0, 0)
        down = spans[y + 1] if y + 1 < height else (0, 0)
        inner_left = max(left + 1, up[0], down[0])
        inner_right = min(right - 1, up[1], down[1])
        if inner_right <= inner_left:
            inner_left = inner_right = right
        row = (clear * left + border * (inner_left - left) + fill * (inner_right - inner_left) +
               border * (right - inner_right) + clear * (width - right))
        rows.append(bytearray(row))

    if shape == "frame":
        # The middle is clear, edged with the border colour like the outside.
        band = frame_band(width, height)
        if 2 * band < min(width, height):
            for y in range(band - 1, height - band + 1):
                inner = y not in (band - 1, height - band)
                left, right = (band, width - band) if inner else (band - 1, width - band + 1)
                rows[y][left * 4:right * 4] = (clear if inner else border) * (right - left)
                if inner:
                    rows[y][(band - 1) * 4:band * 4] = border
                    rows[y][(width - band) * 4:(width - band + 1) * 4] = border

    # A fully transparent placeholder (an invisible hit area) stays invisible.
    layout = _label_layout(width, height, shape, label) if a else None
    if layout:
        scale, placed = layout
        # Dark text on light fills, white on dark ones.
        luma = (299 * r + 587 * g + 114 * b) // 1000
        ink = bytes((r // 4, g // 4, b // 4, 255)) if luma >= 128 else bytes((255, 255, 255, 255))
        block = ink * scale
        for x0, y0, line in placed:
            for gx, gy in packfont.text_pixels(line):
                px = (x0 + gx * scale) * 4
                for yy in range(y0 + gy * scale, y0 + gy * scale + scale):
                    rows[yy][px:px + 4 * scale] = block
    return rows


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def encode_png(width, height, rows):
    """An RGBA, 8 bits a channel, non-interlaced PNG of rows (no filtering: flat colour compresses well)."""
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", ihdr) + _chunk(b"IDAT", zlib.compress(raw, 9)) +
            _chunk(b"IEND", b""))


def placeholder_png(name, width, height, shape="rect", rgba=None, label=True):
    """The PNG bytes of the placeholder for the file name (label: a text of its own, True for the
    base name, or False for none)."""
    text = label if isinstance(label, str) else ""
    if label is True:
        base = name.rsplit("/", 1)[-1]
        text = base.rsplit(".", 1)[0] if "." in base[1:] else base
    return encode_png(width, height, render(width, height, shape, rgba, text, name))
