"""Reusable pieces of the theme: buttons, panels, captions and digit strips.

Every function returns a finished RGBA picture of the size asked for.
"""
import math

from PIL import ImageDraw

from . import draw as d
from .draw import SS

# Warm button palettes: top, bottom, outline, caption outline.
PALETTES = {
    "orange": ((255, 214, 110), (255, 120, 40), (140, 58, 10), (122, 46, 0)),
    "amber": ((255, 236, 150), (240, 170, 40), (130, 82, 10), (110, 64, 0)),
    "rose": ((255, 170, 150), (222, 70, 78), (120, 24, 34), (104, 16, 26)),
}


def button_body(w, h, radius, palette):
    """Glossy warm body with outline, shadow and top sheen, supersampled."""
    top, bottom, edge, _ = PALETTES[palette]
    W, H = w * SS, h * SS
    img = d.new(W, H)
    r = radius * SS
    pad = 2 * SS
    shadow = d.round_rect_mask(W, H, (pad, pad + 3 * SS, W - pad, H - pad + 1 * SS), r)
    d.over(img, d.fill(d.blur(shadow, 2 * SS), (40, 10, 0, 150)))
    body = d.round_rect_mask(W, H, (pad, pad, W - pad, H - pad - 3 * SS), r)
    d.over(img, d.fill(body, edge))
    inner = d.round_rect_mask(W, H, (pad + 2 * SS, pad + 2 * SS, W - pad - 2 * SS, H - pad - 5 * SS), r - 2 * SS)
    d.over(img, d.fill(inner, d.linear(W, H, [(0.0, top), (0.55, _mix(top, bottom, 0.6)), (1.0, bottom)])))
    sheen_box = (pad + 5 * SS, pad + 3 * SS, W - pad - 5 * SS, pad + (H - 2 * pad) * 0.48)
    sheen = d.round_rect_mask(W, H, sheen_box, max(1, r - 4 * SS))
    d.over(img, d.fill(sheen, d.linear(W, H, [(0.0, (255, 255, 255, 150)), (0.5, (255, 255, 255, 20)), (1.0, (255, 255, 255, 0))])))
    return img


def _mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def caption(text, size, palette="orange", color=d.WHITE):
    """Button caption: white glyphs with the palette's dark outline."""
    outline = PALETTES[palette][3]
    return d.text_layer(text, size * SS, color=color, stroke=max(2, size // 9) * SS,
                        stroke_color=outline, shadow=(0, SS, SS, (60, 20, 0, 160)))


def warm_button(w, h, text=None, size=None, palette="orange", radius=None, icon=None):
    """A rounded warm button with an optional Chinese caption or icon layer."""
    radius = h * 0.42 if radius is None else radius
    img = button_body(w, h, radius, palette)
    W, H = img.size
    if text:
        size = size or int(h * 0.46)
        cap = d.fit(caption(text, size, palette), W - 14 * SS, H - 12 * SS)
        d.over_center(img, cap, W / 2, H / 2 - 1.5 * SS)
    if icon is not None:
        d.over_center(img, icon, W / 2, H / 2 - 1.5 * SS)
    return d.down(img, w, h)


def round_button(size, palette="orange", icon=None, text=None, text_size=None):
    """A round glossy button; icon is a supersampled layer centred on it."""
    return warm_button(size, size, text=text, size=text_size, palette=palette,
                       radius=size / 2 - 2, icon=icon)


def glass_panel(w, h, radius=24, border=(255, 200, 90), alpha=232, top=(30, 48, 120), bottom=(10, 16, 52)):
    """Dark night-blue glass panel with a warm rim, supersampled inside."""
    W, H = w * SS, h * SS
    r = radius * SS
    img = d.new(W, H)
    outer = d.round_rect_mask(W, H, (2 * SS, 2 * SS, W - 2 * SS, H - 2 * SS), r)
    d.over(img, d.fill(d.blur(outer, 2 * SS), (0, 0, 0, 120)))
    d.over(img, d.fill(outer, d.rgba(border)))
    inner = d.round_rect_mask(W, H, (5 * SS, 5 * SS, W - 5 * SS, H - 5 * SS), r - 3 * SS)
    body = d.linear(W, H, [(0.0, d.rgba(top, alpha)), (1.0, d.rgba(bottom, alpha))])
    d.over(img, d.fill(inner, body))
    line = d.mask_sub(inner, d.round_rect_mask(W, H, (7 * SS, 7 * SS, W - 7 * SS, H - 7 * SS), r - 5 * SS))
    d.over(img, d.fill(line, (120, 220, 255, 90)))
    sheen = d.round_rect_mask(W, H, (8 * SS, 8 * SS, W - 8 * SS, 8 * SS + min(H * 0.3, 60 * SS)), r - 6 * SS)
    d.over(img, d.fill(sheen, d.linear(W, H, [(0.0, (255, 255, 255, 40)), (0.3, (255, 255, 255, 0)), (1.0, (255, 255, 255, 0))])))
    return img


def cream_card(w, h, radius=22, border=(196, 128, 40), shadow=True):
    """Light warm card for dark text, supersampled inside."""
    W, H = w * SS, h * SS
    r = radius * SS
    img = d.new(W, H)
    outer = d.round_rect_mask(W, H, (2 * SS, 2 * SS, W - 2 * SS, H - 2 * SS), r)
    if shadow:
        d.over(img, d.fill(d.blur(outer, 2 * SS), (0, 0, 0, 110)))
    d.over(img, d.fill(outer, d.rgba(border)))
    inner = d.round_rect_mask(W, H, (5 * SS, 5 * SS, W - 5 * SS, H - 5 * SS), r - 3 * SS)
    d.over(img, d.fill(inner, d.linear(W, H, [(0.0, (255, 250, 236)), (1.0, (246, 226, 188))])))
    line = d.mask_sub(d.round_rect_mask(W, H, (9 * SS, 9 * SS, W - 9 * SS, H - 9 * SS), r - 7 * SS),
                      d.round_rect_mask(W, H, (10 * SS, 10 * SS, W - 10 * SS, H - 10 * SS), r - 8 * SS))
    d.over(img, d.fill(line, (214, 160, 80, 150)))
    return img


def gold_text(text, size, outline=(90, 40, 0), top=(255, 246, 190), bottom=(255, 170, 40), glow=None):
    """Title lettering: a gold ramp with a dark outline, supersampled."""
    t = d.text_layer(text, size * SS, stroke=max(2, size // 10) * SS, stroke_color=outline,
                     gradient=(top, bottom), shadow=(0, 2 * SS, 2 * SS, (0, 0, 0, 150)))
    if glow:
        W, H = t.size
        pad = 8 * SS
        out = d.new(W + 2 * pad, H + 2 * pad)
        m = d.new(W + 2 * pad, H + 2 * pad)
        d.over(m, t, pad, pad)
        d.over(out, d.fill(d.blur(m.getchannel("A"), 5 * SS), glow))
        d.over(out, t, pad, pad)
        return out
    return t


def label(text, w, h, size, color=d.BROWN, align="center", pad=6):
    """A caption picture of fixed size: dark text on transparent ground."""
    t = d.text_layer(text, size * SS, color=color, shadow=(0, SS, SS, (255, 255, 255, 120)))
    t = d.fit(t, (w - 2 * pad) * SS, h * SS)
    img = d.new(w * SS, h * SS)
    x = pad * SS if align == "left" else (w * SS - t.size[0]) / 2
    d.over(img, t, x, (h * SS - t.size[1]) / 2)
    return d.down(img, w, h)


def digit_strip(chars, cell_w, cell_h, size, top, bottom, outline, stroke=2, glow=None, latin=True,
                x_shift=0.0, y_align="center"):
    """A row of equal cells, one glyph per cell, each centred in its cell.

    x_shift moves every glyph off its cell's centre (in final pixels);
    y_align "top" puts glyphs against the top of their cells.
    """
    img = d.new(cell_w * len(chars) * SS, cell_h * SS)
    for i, ch in enumerate(chars):
        g = d.text_layer(ch, size * SS, cjk=not latin, stroke=stroke * SS, stroke_color=outline,
                         gradient=(top, bottom))
        g = d.fit(g, (cell_w - 1) * SS, (cell_h - 1) * SS)
        cx = (i + 0.5) * cell_w * SS + x_shift * SS
        x = cx - g.size[0] / 2
        x = min(max(x, i * cell_w * SS), (i + 1) * cell_w * SS - g.size[0])
        y = (cell_h * SS - g.size[1]) / 2 if y_align == "center" else 0
        if glow:
            m = d.new(*img.size)
            d.over(m, g, x, y)
            d.over(img, d.fill(d.blur(m.getchannel("A"), glow[1] * SS), glow[0]))
        d.over(img, g, x, y)
    return d.down(img, cell_w * len(chars), cell_h)


def arrow_icon(size, direction="left", color=d.WHITE, thickness=0.16):
    """A chevron, supersampled, pointing left, right, up or down."""
    s = size * SS
    m = d.mask(s, s)
    dr = ImageDraw.Draw(m)
    t = s * thickness
    pts = {"left": [(s * 0.68, s * 0.12), (s * 0.26, s * 0.5), (s * 0.68, s * 0.88)],
           "right": [(s * 0.32, s * 0.12), (s * 0.74, s * 0.5), (s * 0.32, s * 0.88)]}[direction]
    dr.line(pts, fill=255, width=int(t), joint="curve")
    for p in (pts[0], pts[2]):
        dr.ellipse((p[0] - t / 2, p[1] - t / 2, p[0] + t / 2, p[1] + t / 2), fill=255)
    dr.ellipse((pts[1][0] - t / 2, pts[1][1] - t / 2, pts[1][0] + t / 2, pts[1][1] + t / 2), fill=255)
    icon = d.new(s, s)
    d.over(icon, d.fill(d.blur(m, SS * 1.5), (90, 30, 0, 170)), 0, SS)
    d.over(icon, d.fill(m, color))
    return icon


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts
