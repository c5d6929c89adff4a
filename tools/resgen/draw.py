"""Drawing helpers over Pillow and numpy.

Shapes are drawn at SS times the final size and scaled down, which gives
smooth edges; colours are (r, g, b[, a]) tuples of 0-255 ints.
"""
import math

import numpy as np
from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

SS = 4
CJK_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
LATIN_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

# The theme's colours.
NIGHT_DEEP = (6, 10, 34)
NIGHT = (16, 28, 78)
NIGHT_LIGHT = (38, 62, 140)
CYAN = (90, 228, 255)
MAGENTA = (255, 70, 160)
GOLD = (255, 196, 64)
ORANGE = (255, 132, 48)
CREAM = (255, 244, 222)
BROWN = (83, 44, 11)
WHITE = (255, 255, 255)


def rgba(c, a=255):
    return (c[0], c[1], c[2], c[3] if len(c) > 3 else a)


def new(w, h, color=(0, 0, 0, 0)):
    return Image.new("RGBA", (int(w), int(h)), rgba(color, color[3] if len(color) > 3 else 0))


def down(img, w, h):
    """Scales a supersampled picture to its final size."""
    return img.resize((int(w), int(h)), Image.LANCZOS)


def font(size, cjk=True):
    return ImageFont.truetype(CJK_FONT if cjk else LATIN_BOLD, int(size))


# ---------------------------------------------------------------- masks

def mask(w, h):
    return Image.new("L", (int(w), int(h)), 0)


def ellipse_mask(w, h, box, value=255):
    m = mask(w, h)
    ImageDraw.Draw(m).ellipse(box, fill=value)
    return m


def circle_mask(w, h, cx, cy, r):
    return ellipse_mask(w, h, (cx - r, cy - r, cx + r, cy + r))


def ring_mask(w, h, cx, cy, r_out, r_in):
    m = circle_mask(w, h, cx, cy, r_out)
    ImageDraw.Draw(m).ellipse((cx - r_in, cy - r_in, cx + r_in, cy + r_in), fill=0)
    return m


def round_rect_mask(w, h, box, radius):
    m = mask(w, h)
    ImageDraw.Draw(m).rounded_rectangle(box, radius=radius, fill=255)
    return m


def polygon_mask(w, h, points):
    m = mask(w, h)
    ImageDraw.Draw(m).polygon(points, fill=255)
    return m


def mask_mul(a, b):
    return ImageChops.multiply(a, b)


def mask_sub(a, b):
    return ImageChops.subtract(a, b)


def mask_add(a, b):
    return ImageChops.lighter(a, b)


def blur(img, radius):
    return img.filter(ImageFilter.GaussianBlur(radius))


# ---------------------------------------------------------------- fills

def _stops_lookup(t, stops):
    """Colour ramp: stops is a list of (position 0..1, colour); t an array."""
    t = np.clip(t, 0.0, 1.0)
    pos = np.array([s[0] for s in stops], dtype=np.float32)
    cols = np.array([rgba(s[1]) for s in stops], dtype=np.float32)
    out = np.empty(t.shape + (4,), dtype=np.float32)
    for ch in range(4):
        out[..., ch] = np.interp(t, pos, cols[:, ch])
    return out


def to_image(arr):
    return Image.fromarray(np.clip(arr + 0.5, 0, 255).astype(np.uint8), "RGBA")


def linear(w, h, stops, angle=90.0):
    """Linear ramp; angle 90 runs from the top (t=0) to the bottom (t=1)."""
    y, x = np.mgrid[0:int(h), 0:int(w)].astype(np.float32)
    a = math.radians(angle)
    dx, dy = math.cos(a), math.sin(a)
    proj = x * dx + y * dy
    lo = min(0, w * dx) + min(0, h * dy)
    hi = max(0, w * dx) + max(0, h * dy)
    return to_image(_stops_lookup((proj - lo) / max(hi - lo, 1e-6), stops))


def radial(w, h, cx, cy, r, stops, sx=1.0, sy=1.0):
    """Radial ramp around (cx, cy): t = distance / r (ellipse with sx, sy)."""
    y, x = np.mgrid[0:int(h), 0:int(w)].astype(np.float32)
    d = np.sqrt(((x - cx) / sx) ** 2 + ((y - cy) / sy) ** 2) / r
    return to_image(_stops_lookup(d, stops))


def solid(w, h, color):
    return Image.new("RGBA", (int(w), int(h)), rgba(color))


def apply_mask(img, m):
    """Multiplies the picture's alpha by the mask."""
    out = img.copy()
    alpha = ImageChops.multiply(out.getchannel("A"), m)
    out.putalpha(alpha)
    return out


def fill(m, paint):
    """A layer of paint (colour or picture) shaped by mask m."""
    if isinstance(paint, tuple):
        paint = solid(m.size[0], m.size[1], paint)
    return apply_mask(paint, m)


def over(dst, src, x=0, y=0):
    """Composites src over dst with its top-left at (x, y), in place; returns dst."""
    x, y = int(round(x)), int(round(y))
    if x >= 0 and y >= 0 and x + src.size[0] <= dst.size[0] and y + src.size[1] <= dst.size[1]:
        dst.alpha_composite(src, dest=(x, y))
        return dst
    layer = Image.new("RGBA", dst.size, (0, 0, 0, 0))
    layer.paste(src, (x, y))
    dst.alpha_composite(layer)
    return dst


def over_center(dst, src, cx, cy):
    return over(dst, src, cx - src.size[0] / 2, cy - src.size[1] / 2)


def glow(m, color, radius, strength=1.0):
    """A soft halo of colour around the shape of mask m."""
    g = blur(m, radius)
    if strength != 1.0:
        g = g.point(lambda v: min(255, int(v * strength)))
    return fill(g, color)


def noise_layer(w, h, seed, amount, color=(255, 255, 255)):
    """Fine grain: a layer of random alpha, repeatable through its seed."""
    rng = np.random.default_rng(seed)
    a = (rng.random((int(h), int(w))) * amount).astype(np.uint8)
    img = solid(w, h, color)
    img.putalpha(Image.fromarray(a, "L"))
    return img


# ---------------------------------------------------------------- text

def text_layer(text, size, color=WHITE, stroke=0, stroke_color=(0, 0, 0), cjk=True,
               gradient=None, shadow=None, spacing=0):
    """A tight picture of one line of text.

    gradient: optional (top colour, bottom colour) for the glyph fill;
    shadow: optional (dx, dy, blur, colour) drop shadow.
    """
    f = font(size, cjk)
    pad = stroke + (int(abs(shadow[0]) + abs(shadow[1]) + shadow[2] * 3) if shadow else 0) + 2
    chars = list(text) if spacing else [text]
    widths = [f.getbbox(c, stroke_width=stroke) for c in chars]
    total = sum(b[2] - b[0] for b in widths) + spacing * (len(chars) - 1)
    asc, desc = f.getmetrics()
    w, h = total + 2 * pad, asc + desc + 2 * stroke + 2 * pad
    glyph = mask(w, h)
    edge = mask(w, h)
    x = pad
    for c, b in zip(chars, widths):
        ImageDraw.Draw(glyph).text((x - b[0], pad + stroke), c, font=f, fill=255)
        if stroke:
            ImageDraw.Draw(edge).text((x - b[0], pad + stroke), c, font=f, fill=255,
                                      stroke_width=stroke, stroke_fill=255)
        x += b[2] - b[0] + spacing
    out = new(w, h)
    if shadow:
        dx, dy, r, sc = shadow
        s = fill(blur(edge if stroke else glyph, r), sc)
        over(out, s, dx, dy)
    if stroke:
        over(out, fill(edge, stroke_color))
    if gradient:
        # Ramp over the glyphs' own height, not the padded box.
        bb = glyph.getbbox() or (0, 0, w, h)
        paint = new(w, h)
        ramp = linear(w, bb[3] - bb[1], [(0.0, gradient[0]), (1.0, gradient[1])])
        paint.paste(ramp, (0, bb[1]))
        over(out, fill(glyph, paint))
    else:
        over(out, fill(glyph, color))
    return out.crop(out.getbbox() or (0, 0, w, h))


def fit(img, max_w, max_h):
    """Scales a layer down (never up) to fit a box."""
    w, h = img.size
    k = min(max_w / w, max_h / h, 1.0)
    if k >= 1.0:
        return img
    return img.resize((max(1, int(w * k)), max(1, int(h * k))), Image.LANCZOS)


def sparkle(size, color=WHITE):
    """A four-point star highlight."""
    s = size * SS
    m = mask(s, s)
    d = ImageDraw.Draw(m)
    c = s / 2
    t = s * 0.09
    d.polygon([(c, 0), (c + t, c - t), (s, c), (c + t, c + t), (c, s), (c - t, c + t), (0, c), (c - t, c - t)], fill=255)
    img = fill(m, color)
    img = down(img, size, size)
    return img
