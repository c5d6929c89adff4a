"""Every picture of the game, drawn from scratch.

PICTURES maps a file name to a function that returns its picture; sizes
follow the screen layouts the game uses (800 x 480 design points, one
picture pixel per point).
"""
import functools
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from . import draw as d
from . import kit
from .draw import SS

PICTURES = {}


def picture(*names):
    """Registers a drawing function for one or more file names."""
    def register(fn):
        for n in names:
            PICTURES[n] = functools.partial(fn, n)
        return fn
    return register


# ============================================================ backgrounds

def _sky(w, h, seed, top=(3, 6, 26), mid=(12, 22, 68), bottom=(24, 40, 104), stars=220):
    """Night sky: vertical ramp, nebula glows and a field of stars."""
    img = d.linear(w, h, [(0.0, top), (0.6, mid), (1.0, bottom)])
    rng = np.random.default_rng(seed)
    for cx, cy, r, col in ((0.22, 0.30, 0.38, (120, 40, 160, 70)), (0.80, 0.22, 0.32, (20, 120, 200, 60)),
                           (0.55, 0.70, 0.45, (40, 60, 180, 50))):
        glow = d.radial(w, h, cx * w, cy * h, r * w, [(0.0, col), (1.0, d.rgba(col, 0))], sy=0.6)
        d.over(img, glow)
    layer = d.new(w * 2, h * 2)
    dr = ImageDraw.Draw(layer)
    for _ in range(stars):
        x, y = rng.random() * w * 2, rng.random() * h * 2 * 0.85
        r = rng.choice([0.8, 1.0, 1.2, 1.6, 2.2], p=[0.35, 0.3, 0.2, 0.1, 0.05])
        a = int(90 + rng.random() * 165)
        tint = rng.choice([0, 1, 2])
        col = [(255, 255, 255), (200, 230, 255), (255, 230, 200)][tint]
        dr.ellipse((x - r, y - r, x + r, y + r), fill=(col[0], col[1], col[2], a))
    layer = layer.resize((w, h), Image.LANCZOS)
    d.over(img, layer)
    for _ in range(7):
        x, y = rng.random() * w, rng.random() * h * 0.6
        s = int(9 + rng.random() * 8)
        d.over_center(img, d.sparkle(s, (255, 255, 255, 200)), x, y)
    d.over(img, d.noise_layer(w, h, seed + 1, 10))
    return img


def _beams(w, h, seed, alpha=34):
    """Soft stage light beams rising from the bottom edge."""
    W, H = w * 2, h * 2
    layer = d.new(W, H)
    rng = np.random.default_rng(seed)
    for i, (x, ang, col) in enumerate(((0.18, -14, (120, 200, 255)), (0.42, 6, (255, 120, 200)),
                                       (0.63, -6, (140, 220, 255)), (0.86, 12, (255, 190, 120)))):
        m = d.mask(W, H)
        bx = x * W
        spread = W * (0.07 + rng.random() * 0.03)
        top_x = bx + math.tan(math.radians(ang)) * H
        ImageDraw.Draw(m).polygon([(bx - 8, H), (bx + 8, H), (top_x + spread, 0), (top_x - spread, 0)], fill=255)
        fade = d.linear(W, H, [(0.0, (255, 255, 255, 0)), (1.0, (255, 255, 255, 255))]).getchannel("A")
        m = d.mask_mul(d.blur(m, 18), fade)
        d.over(layer, d.fill(m, d.rgba(col, alpha)))
    return layer.resize((w, h), Image.LANCZOS)


@picture("bg_main.png")
def bg_main(name):
    """Menu background, cut into bands by list screens: even and calm."""
    img = _sky(800, 480, 11, top=(6, 10, 36), mid=(16, 28, 80), bottom=(26, 42, 108), stars=260)
    d.over(img, _beams(800, 480, 12, alpha=22))
    return img


@picture("bg_main_1.png")
def bg_main_1(name):
    """Background of every screen: starry stage with a rising moon and beams."""
    w, h = 800, 480
    img = _sky(w, h, 21)
    moon = d.new(w, h)
    cx, cy, r = 640, 110, 54
    d.over(moon, d.radial(w, h, cx, cy, r * 3.2, [(0.0, (255, 240, 210, 90)), (0.35, (255, 220, 180, 30)), (1.0, (255, 220, 180, 0))]))
    disc = d.down(d.fill(d.circle_mask(w * 2, h * 2, cx * 2, cy * 2, r * 2), d.radial(
        w * 2, h * 2, cx * 2 - 30, cy * 2 - 30, r * 2.6, [(0.0, (255, 252, 236)), (0.7, (250, 226, 186)), (1.0, (226, 190, 150))])), w, h)
    d.over(moon, disc)
    crater = d.new(w, h)
    for ox, oy, cr in ((-18, -10, 10), (14, 16, 8), (20, -18, 5), (-6, 22, 6)):
        d.over(crater, d.fill(d.circle_mask(w, h, cx + ox, cy + oy, cr), (200, 160, 130, 45)))
    d.over(moon, crater)
    d.over(img, moon)
    d.over(img, _beams(w, h, 22, alpha=30))
    return img


@picture("bg_main_3.png")
def bg_main_3(name):
    """Lower band of the menus: a glowing stage floor, transparent above. Drawn over the
    screens' own buttons (z-order 3), so the horizon sits low (design y 88) and keeps the
    main menu's start button (y 108 to 292) clear."""
    w, h = 800, 340
    W, H = w * 2, h * 2
    img = d.new(W, H)
    horizon = H * 0.74
    floor = d.linear(W, H, [(0.0, (0, 0, 0, 0)), (0.72, (0, 0, 0, 0)), (0.75, (24, 20, 80, 200)), (1.0, (10, 8, 40, 245))])
    d.over(img, floor)
    grid = d.mask(W, H)
    dr = ImageDraw.Draw(grid)
    vx = W / 2
    for i in range(-24, 25):
        dr.line([(vx + i * W / 44, horizon), (vx + i * W / 7, H)], fill=255, width=3)
    y = horizon + 3.0
    step = 4.0
    while y < H:
        dr.line([(0, y), (W, y)], fill=255, width=3)
        y += step
        step *= 1.45
    fade = d.linear(W, H, [(0.0, (0, 0, 0, 0)), (0.74, (0, 0, 0, 0)), (0.82, (0, 0, 0, 150)), (1.0, (0, 0, 0, 255))]).getchannel("A")
    grid = d.mask_mul(grid, fade)
    d.over(img, d.fill(d.blur(grid, 5), (255, 80, 190, 130)))
    d.over(img, d.fill(grid, (150, 220, 255, 150)))
    line = d.mask(W, H)
    ImageDraw.Draw(line).rectangle((0, horizon - 2, W, horizon + 2), fill=255)
    d.over(img, d.fill(d.blur(line, 16), (255, 120, 210, 200)))
    d.over(img, d.fill(line, (255, 220, 250, 230)))
    haze = d.linear(W, H, [(0.0, (0, 0, 0, 0)), (0.52, (90, 60, 200, 0)), (0.72, (120, 80, 220, 60)), (0.75, (0, 0, 0, 0)), (1.0, (0, 0, 0, 0))])
    d.over(img, haze)
    return img.resize((w, h), Image.LANCZOS)


@picture("bg_blue.png")
def bg_blue(name):
    """Play screen: dark and even so that bubbles stand out, with soft bokeh."""
    w, h = 800, 480
    img = d.radial(w, h, 400, 250, 520, [(0.0, (26, 44, 110)), (0.55, (14, 24, 70)), (1.0, (4, 8, 28))], sy=0.75)
    rng = np.random.default_rng(31)
    bokeh = d.new(w, h)
    for _ in range(26):
        x, y, r = rng.random() * w, rng.random() * h, 10 + rng.random() * 34
        col = [(90, 160, 255), (200, 110, 255), (80, 220, 255)][int(rng.random() * 3)]
        ring = d.ring_mask(w, h, x, y, r, r - 1.5)
        disc = d.circle_mask(w, h, x, y, r)
        d.over(bokeh, d.fill(disc, d.rgba(col, 10)))
        d.over(bokeh, d.fill(ring, d.rgba(col, 20)))
    d.over(img, d.blur(bokeh, 1.2))
    layer = d.new(w, h)
    dr = ImageDraw.Draw(layer)
    for _ in range(90):
        x, y = rng.random() * w, rng.random() * h
        r = 0.6 + rng.random() * 0.9
        dr.ellipse((x - r, y - r, x + r, y + r), fill=(220, 235, 255, int(60 + rng.random() * 120)))
    d.over(img, layer)
    d.over(img, d.noise_layer(w, h, 33, 8))
    return img


@picture("mengban.png")
def mengban(name):
    """Half-transparent dark shade laid over screens and behind panels."""
    return d.solid(800, 480, (4, 6, 24, 128))


# ============================================================ main menu

def _play_icon(size):
    s = size * SS
    icon = d.new(s, s)
    tri = d.polygon_mask(s, s, [(s * 0.2, s * 0.08), (s * 0.95, s * 0.5), (s * 0.2, s * 0.92)])
    d.over(icon, d.fill(d.blur(tri, 2 * SS), (110, 40, 0, 170)), 0, 2 * SS)
    d.over(icon, d.fill(tri, d.WHITE))
    return icon


@picture("bg_main_2.png")
def start_button(name):
    """The big start button of the main menu: a glowing warm disc."""
    size = 220
    S = size * SS
    img = d.new(S, S)
    c = S / 2
    d.over(img, d.fill(d.blur(d.circle_mask(S, S, c, c, 96 * SS), 10 * SS), (90, 220, 255, 170)))
    d.over(img, d.fill(d.ring_mask(S, S, c, c, 104 * SS, 98 * SS), (170, 240, 255, 170)))
    d.over(img, d.fill(d.circle_mask(S, S, c, c, 94 * SS), (130, 50, 8)))
    body = d.radial(S, S, c - 20 * SS, c - 30 * SS, 110 * SS, [(0.0, (255, 226, 130)), (0.6, (255, 140, 48)), (1.0, (224, 84, 24))])
    d.over(img, d.fill(d.circle_mask(S, S, c, c, 89 * SS), body))
    sheen = d.ellipse_mask(S, S, (c - 66 * SS, c - 84 * SS, c + 66 * SS, c - 4 * SS))
    d.over(img, d.fill(sheen, d.linear(S, S, [(0.0, (255, 255, 255, 150)), (0.45, (255, 255, 255, 0)), (1.0, (255, 255, 255, 0))])))
    d.over_center(img, _play_icon(62), c + 5 * SS, c - 26 * SS)
    cap = kit.caption("开始游戏", 30)
    d.over_center(img, cap, c, c + 40 * SS)
    return d.down(img, size, size)


@picture("bg_main_4.png")
def logo(name):
    """Game title over the start button; it pulses slowly."""
    w, h = 460, 150
    W, H = w * SS, h * SS
    img = d.new(W, H)
    title = d.text_layer("VONARO", 80 * SS, cjk=False, stroke=5 * SS, stroke_color=(40, 10, 70),
                         gradient=((140, 240, 255), (255, 90, 190)), spacing=4 * SS)
    title = d.fit(title, W - 90 * SS, H)
    glow_m = d.new(W, H)
    d.over_center(glow_m, title, W / 2, 58 * SS)
    d.over(img, d.fill(d.blur(glow_m.getchannel("A"), 9 * SS), (120, 200, 255, 200)))
    d.over(img, glow_m)
    sub = kit.gold_text("星 夜 节 奏", 28)
    d.over_center(img, sub, W / 2, 124 * SS)
    for x, y, r in ((24, 40, 14), (46, 100, 9), (436, 36, 12), (414, 104, 8), (70, 22, 6), (392, 16, 6)):
        ring = d.ring_mask(W, H, x * SS, y * SS, r * SS, (r - 2.5) * SS)
        d.over(img, d.fill(d.circle_mask(W, H, x * SS, y * SS, r * SS), (160, 230, 255, 50)))
        d.over(img, d.fill(ring, (200, 245, 255, 220)))
        d.over(img, d.fill(d.circle_mask(W, H, (x - r * 0.35) * SS, (y - r * 0.35) * SS, r * 0.25 * SS), (255, 255, 255, 230)))
    return d.down(img, w, h)


@picture("btn_help.png")
def help_button(name):
    """Round help button with a question mark and its caption."""
    size = 84
    S = size * SS
    icon = d.new(S, S)
    q = d.text_layer("?", 44 * SS, cjk=False, stroke=3 * SS, stroke_color=(122, 46, 0))
    d.over_center(icon, q, S / 2, S * 0.40)
    cap = kit.caption("帮助", 17)
    d.over_center(icon, cap, S / 2, S * 0.74)
    return kit.round_button(size, icon=icon)


@picture("bg_main_menu_arrow.png")
def drawer_arrow(name):
    """The drawer's handle at the right edge: a glass tab with a chevron."""
    w, h = 60, 120
    W, H = w * SS, h * SS
    img = d.new(W, H)
    body = d.round_rect_mask(W, H, (2 * SS, 2 * SS, W + 30 * SS, H - 2 * SS), 22 * SS)
    d.over(img, d.fill(d.blur(body, 2 * SS), (0, 0, 0, 120)))
    d.over(img, d.fill(body, (255, 196, 80)))
    inner = d.round_rect_mask(W, H, (5 * SS, 5 * SS, W + 30 * SS, H - 5 * SS), 19 * SS)
    d.over(img, d.fill(inner, d.linear(W, H, [(0.0, (44, 66, 150, 240)), (1.0, (14, 20, 64, 240))])))
    for dx in (-7, 7):
        a = kit.arrow_icon(30, "left", color=(255, 226, 150))
        d.over_center(img, a, W / 2 + dx * SS + 2 * SS, H / 2)
    return d.down(img, w, h)


@picture("bg_main_menu.png")
def drawer_panel(name):
    """User panel of the drawer. Its left 100 columns stay clear so that the
    closed drawer shows only the handle; the card holds avatar and buttons."""
    w, h = 260, 480
    left = 100
    card = kit.glass_panel(w - left + 30, h, radius=26, alpha=236)
    W, H = w * SS, h * SS
    img = d.new(W, H)
    d.over(img, card, left * SS, 0)
    hx, hy = 185 * SS, 50 * SS
    d.over(img, d.fill(d.blur(d.circle_mask(W, H, hx, hy, 40 * SS), 6 * SS), (120, 220, 255, 150)))
    d.over(img, d.fill(d.ring_mask(W, H, hx, hy, 38 * SS, 33 * SS), (255, 204, 96)))
    d.over(img, d.fill(d.circle_mask(W, H, hx, hy, 33 * SS), (10, 16, 50, 255)))
    # The first rule runs under the score line (its text spans rows 120 to 140).
    line = d.mask(W, H)
    ImageDraw.Draw(line).rectangle(((left + 18) * SS, 158 * SS, (w - 10) * SS, 159.5 * SS), fill=255)
    d.over(img, d.fill(line, (255, 204, 96, 150)))
    for y in (200, 430):
        ImageDraw.Draw(line).rectangle(((left + 18) * SS, y * SS, (w - 10) * SS, (y + 1.5) * SS), fill=255)
    d.over(img, d.fill(line, (255, 204, 96, 90)))
    return d.down(img, w, h)


def _icon_people(size):
    s = size * SS
    m = d.mask(s, s)
    dr = ImageDraw.Draw(m)
    for cx, r, top in ((0.36, 0.15, 0.52), (0.66, 0.12, 0.56)):
        dr.ellipse(((cx - r) * s, (0.32 - r) * s, (cx + r) * s, (0.32 + r) * s), fill=255)
        dr.rounded_rectangle(((cx - r * 1.8) * s, top * s, (cx + r * 1.8) * s, 0.95 * s), radius=int(r * s), fill=255)
    return _white_icon(m)


def _icon_trophy(size):
    s = size * SS
    m = d.mask(s, s)
    dr = ImageDraw.Draw(m)
    dr.pieslice((0.2 * s, -0.25 * s, 0.8 * s, 0.62 * s), 0, 180, fill=255)
    dr.rectangle((0.2 * s, 0.08 * s, 0.8 * s, 0.2 * s), fill=255)
    dr.rectangle((0.44 * s, 0.55 * s, 0.56 * s, 0.78 * s), fill=255)
    dr.rounded_rectangle((0.28 * s, 0.76 * s, 0.72 * s, 0.92 * s), radius=int(0.04 * s), fill=255)
    for x0 in (0.06, 0.7):
        dr.arc((x0 * s, 0.12 * s, (x0 + 0.24) * s, 0.45 * s), 0, 360, fill=255, width=int(0.05 * s))
    return _white_icon(m)


def _white_icon(m):
    icon = d.new(*m.size)
    d.over(icon, d.fill(d.blur(m, 1.5 * SS), (110, 40, 0, 170)), 0, SS)
    d.over(icon, d.fill(m, d.WHITE))
    return icon


def _icon_button(w, h, text, icon):
    """Warm button with an icon on the left and a caption on the right."""
    W, H = w * SS, h * SS
    layer = d.new(W, H)
    cap = kit.caption(text, int(h * 0.4))
    iw = icon.size[0]
    total = iw + 6 * SS + cap.size[0]
    x = (W - total) / 2
    d.over(layer, icon, x, (H - icon.size[1]) / 2 - 1.5 * SS)
    d.over(layer, cap, x + iw + 6 * SS, (H - cap.size[1]) / 2 - 1.5 * SS)
    return _on_button_body(layer, w, h, h * 0.42)


def _on_button_body(layer, w, h, radius):
    """The icon and caption layer on a warm button body, scaled down to w x h."""
    img = kit.button_body(w, h, radius, "orange")
    d.over(img, layer)
    return d.down(img, w, h)


@picture("btn_main_friend.png")
def main_friend(name):
    return _icon_button(124, 56, "好友", _icon_people(30))


@picture("btn_main_rank.png")
def main_rank(name):
    return _icon_button(124, 56, "排行", _icon_trophy(28))


def _icon_gear(size):
    s = size * SS
    m = d.mask(s, s)
    dr = ImageDraw.Draw(m)
    c = s / 2
    for i in range(8):
        a = math.radians(i * 45)
        x, y = c + math.cos(a) * 0.36 * s, c + math.sin(a) * 0.36 * s
        dr.ellipse((x - 0.1 * s, y - 0.1 * s, x + 0.1 * s, y + 0.1 * s), fill=255)
    dr.ellipse((0.16 * s, 0.16 * s, 0.84 * s, 0.84 * s), fill=255)
    dr.ellipse((0.36 * s, 0.36 * s, 0.64 * s, 0.64 * s), fill=0)
    return _white_icon(m)


def _icon_beat(size):
    """A metronome: a tall triangle with its swinging arm."""
    s = size * SS
    m = d.mask(s, s)
    dr = ImageDraw.Draw(m)
    dr.polygon(((0.3 * s, 0.95 * s), (0.7 * s, 0.95 * s), (0.58 * s, 0.08 * s), (0.42 * s, 0.08 * s)), fill=255)
    dr.polygon(((0.38 * s, 0.78 * s), (0.62 * s, 0.78 * s), (0.55 * s, 0.3 * s), (0.45 * s, 0.3 * s)), fill=0)
    dr.line(((0.5 * s, 0.8 * s), (0.82 * s, 0.14 * s)), fill=255, width=int(0.07 * s))
    dr.ellipse((0.66 * s, 0.3 * s, 0.82 * s, 0.46 * s), fill=255)
    return _white_icon(m)


def _stacked_icon_button(w, h, text, icon):
    """Small warm button: an icon over a short caption."""
    W, H = w * SS, h * SS
    layer = d.new(W, H)
    cap = kit.caption(text, int(h * 0.3))
    ih = icon.size[1]
    total = ih + 1 * SS + cap.size[1]
    y = (H - total) / 2 - 1.5 * SS
    d.over(layer, icon, (W - icon.size[0]) / 2, y)
    d.over(layer, cap, (W - cap.size[0]) / 2, y + ih + 1 * SS)
    return _on_button_body(layer, w, h, h * 0.3)


for _n, _t, _i in (("btn_main_calibrate.png", "校准", _icon_beat), ("btn_main_settings.png", "设置", _icon_gear)):
    PICTURES[_n] = functools.partial(lambda n, t, icon: _stacked_icon_button(60, 54, t, icon(22)), _n, _t, _i)


@picture("btn_calibrate.png")
def calibrate(name):
    return kit.warm_button(150, 60, "校准")


@picture("head.png")
def head(name):
    """Avatar placeholder: a soft silhouette in a ring, 64 x 64."""
    size = 64
    S = size * SS
    c = S / 2
    img = d.new(S, S)
    d.over(img, d.fill(d.circle_mask(S, S, c, c, 31 * SS), (255, 204, 96)))
    disc = d.circle_mask(S, S, c, c, 28.5 * SS)
    d.over(img, d.fill(disc, d.linear(S, S, [(0.0, (110, 150, 220)), (1.0, (44, 70, 150))])))
    person = d.mask(S, S)
    dr = ImageDraw.Draw(person)
    dr.ellipse((c - 10 * SS, 13 * SS, c + 10 * SS, 33 * SS), fill=255)
    dr.ellipse((c - 20 * SS, 36 * SS, c + 20 * SS, 70 * SS), fill=255)
    d.over(img, d.fill(d.mask_mul(person, disc), (225, 236, 255, 235)))
    return d.down(img, size, size)


# ============================================================ base furniture

@picture("back.png")
def back(name):
    """Back button of every screen: a round warm button with a return arrow."""
    size = 80
    S = size * SS
    m = d.mask(S, S)
    dr = ImageDraw.Draw(m)
    t = 7 * SS
    dr.arc((22 * SS, 24 * SS, 58 * SS, 58 * SS), 270, 90 + 360, fill=255, width=int(t))
    dr.rectangle((30 * SS, 24 * SS, 40 * SS, 24 * SS + t), fill=255)
    dr.polygon([(14 * SS, 27.5 * SS), (32 * SS, 14 * SS), (32 * SS, 41 * SS)], fill=255)
    dr.rectangle((26 * SS, 51 * SS, 42 * SS, 51 * SS + t), fill=255)
    return kit.round_button(size, icon=_white_icon(m))


@picture("bg_toast.png")
def toast(name):
    """Slide-in message strip: a light pill for dark text."""
    return d.down(kit.cream_card(440, 80, radius=38), 440, 80)


@picture("bg_dialog.png")
def dialog(name):
    """Dialog card for dark text, tall enough to hold the two buttons in its
    lower part: at the dialog's scale (0.9, centred 50 points above the
    screen's middle) it reaches 16 points below the buttons' lower edge."""
    w, h, body = 500, 290, 290
    W, H = w * SS, h * SS
    img = d.new(W, H)
    card = kit.cream_card(w, body, radius=28)
    d.over(img, card)
    band = d.round_rect_mask(W, H, (5 * SS, 5 * SS, W - 5 * SS, 40 * SS), 24 * SS)
    band = d.mask_mul(band, d.round_rect_mask(W, H, (5 * SS, 5 * SS, W - 5 * SS, body * SS), 24 * SS))
    d.over(img, d.fill(band, d.linear(W, H, [(0.0, (255, 190, 90, 200)), (0.16, (255, 214, 140, 40)), (1.0, (255, 214, 140, 0))])))
    for x, r in ((60, 5), (440, 5), (250, 4)):
        d.over_center(img, d.sparkle(int(r * 6 * SS), (255, 255, 255, 220)), x * SS, 22 * SS)
    return d.down(img, w, h)


for _n, _t, _p in (("btn_ok.png", "确定", "orange"), ("btn_cancle.png", "取消", "rose"),
                   ("btn_retry.png", "重试", "orange"), ("btn_quit.png", "退出", "rose")):
    PICTURES[_n] = functools.partial(lambda n, t, p: kit.warm_button(150, 60, t, palette=p), _n, _t, _p)


@picture("loading_bg.png")
def loading_bg(name):
    """Back of the busy indicator and of the count-down ring (drawn at 0.35)."""
    size = 400
    S = size * SS
    c = S / 2
    img = d.new(S, S)
    d.over(img, d.fill(d.blur(d.circle_mask(S, S, c, c, 186 * SS), 8 * SS), (0, 0, 0, 150)))
    d.over(img, d.fill(d.circle_mask(S, S, c, c, 190 * SS), (255, 200, 90, 255)))
    d.over(img, d.fill(d.circle_mask(S, S, c, c, 180 * SS), d.radial(S, S, c, c * 0.8, 220 * SS, [(0.0, (40, 64, 150, 245)), (1.0, (8, 12, 44, 245))])))
    d.over(img, d.fill(d.ring_mask(S, S, c, c, 158 * SS, 138 * SS), (120, 200, 255, 60)))
    return d.down(img, size, size)


@picture("number_download.png")
def number_download(name):
    """Download percentage digits: eleven cells of 20 x 28, '0'-'9' then the
    percent sign (the label writes it as ':')."""
    return kit.digit_strip("0123456789%", 20, 28, 26, (255, 255, 255), (150, 230, 255), (10, 20, 60), stroke=2)


@picture("loading_circle.png")
def loading_circle(name):
    """The turning part: a bright arc with a fading tail over the track."""
    size = 400
    S = size // 2 * SS
    c = S / 2
    y, x = np.mgrid[0:S, 0:S].astype(np.float32)
    ang = (np.degrees(np.arctan2(y - c, x - c)) + 90.0) % 360.0
    t = ang / 300.0
    r = np.sqrt((x - c) ** 2 + (y - c) ** 2) / SS * 2
    band = np.clip(1.0 - np.abs(r - 148) / 12.0, 0, 1) ** 0.8
    alpha = np.where(ang <= 300, np.clip(t, 0, 1) ** 1.6, 0.0) * band
    rgb = np.stack([80 + 175 * t, 200 + 55 * t, 255 + 0 * t], axis=-1)
    arr = np.concatenate([np.clip(rgb, 0, 255), (alpha * 255)[..., None]], axis=-1)
    img = d.to_image(arr)
    head_a = math.radians(300 - 90)
    hx, hy = c + 148 * SS / 2 * math.cos(head_a), c + 148 * SS / 2 * math.sin(head_a)
    d.over(img, d.fill(d.blur(d.circle_mask(S, S, hx, hy, 14 * SS / 2), 6 * SS / 2), (200, 250, 255, 255)))
    d.over(img, d.fill(d.circle_mask(S, S, hx, hy, 8 * SS / 2), (255, 255, 255, 255)))
    return d.down(img, size, size)


# ============================================================ play screen

@picture("menu.png")
def menu(name):
    """Pause button of the play screen (drawn at 0.7)."""
    size = 90
    S = size * SS
    m = d.mask(S, S)
    dr = ImageDraw.Draw(m)
    for x in (31, 51):
        dr.rounded_rectangle((x * SS, 26 * SS, (x + 9) * SS, 62 * SS), radius=3 * SS, fill=255)
    return kit.round_button(size, palette="amber", icon=_white_icon(m))


@picture("blood_bg.png")
def blood_bg(name):
    """Frame of the health bar: a dark capsule with a warm rim."""
    w, h = 320, 44
    W, H = w * SS, h * SS
    img = d.new(W, H)
    outer = d.round_rect_mask(W, H, (1 * SS, 1 * SS, W - 1 * SS, H - 1 * SS), 21 * SS)
    d.over(img, d.fill(outer, (255, 200, 90)))
    inner = d.round_rect_mask(W, H, (4 * SS, 4 * SS, W - 4 * SS, H - 4 * SS), 18 * SS)
    d.over(img, d.fill(inner, d.linear(W, H, [(0.0, (6, 10, 34, 250)), (1.0, (24, 34, 84, 250))])))
    track = d.round_rect_mask(W, H, (10 * SS, 9 * SS, W - 10 * SS, H - 9 * SS), 13 * SS)
    d.over(img, d.fill(track, (0, 0, 0, 120)))
    return d.down(img, w, h)


def _bar(w, h, paint_fn):
    W, H = w * SS, h * SS
    img = d.new(W, H)
    body = d.round_rect_mask(W, H, (0, 0, W, H), H / 2)
    d.over(img, d.fill(body, paint_fn(W, H)))
    sheen = d.round_rect_mask(W, H, (4 * SS, 2 * SS, W - 4 * SS, H * 0.45), H * 0.2)
    d.over(img, d.fill(sheen, (255, 255, 255, 90)))
    return d.down(img, w, h)


@picture("blood_color.png")
def blood_color(name):
    """Health: a ramp from rose (low) through gold to mint (full)."""
    return _bar(296, 22, lambda W, H: d.linear(W, H, [(0.0, (255, 70, 110)), (0.4, (255, 190, 60)), (1.0, (70, 240, 170))], angle=0))


@picture("blood_color_second.png")
def blood_color_second(name):
    """Drawn over the health: translucent glass, so the health shows through
    and the part being lost or gained shows as a pale ghost."""
    return _bar(296, 22, lambda W, H: d.linear(W, H, [(0.0, (255, 255, 255, 90)), (1.0, (220, 240, 255, 55))]))


@picture("score_bg.png")
def score_bg(name):
    """Score panel; the digits start at x 80, centred 10 above the middle."""
    w, h = 260, 64
    W, H = w * SS, h * SS
    img = kit.glass_panel(w, h, radius=18, alpha=225)
    cap = kit.gold_text("得分", 22)
    d.over_center(img, cap, 42 * SS, 22 * SS)
    line = d.mask(W, H)
    ImageDraw.Draw(line).rectangle((80 * SS, 40 * SS, (w - 16) * SS, 41.5 * SS), fill=255)
    fade = d.linear(W, H, [(0.0, (0, 0, 0, 255)), (0.7, (0, 0, 0, 255)), (1.0, (0, 0, 0, 0))], angle=0).getchannel("A")
    d.over(img, d.fill(d.mask_mul(line, fade), (120, 220, 255, 160)))
    return d.down(img, w, h)


@picture("score_numbers.png")
def score_numbers(name):
    """Score digits '0'-'9', ten cells of 21 x 24."""
    return kit.digit_strip("0123456789", 21, 24, 24, (255, 255, 255), (170, 230, 255), (10, 20, 60), stroke=2)


def _count_down(name, text, w, h, size, top, bottom, outline, glow):
    W, H = w * SS, h * SS
    img = d.new(W, H)
    t = d.text_layer(text, size * SS, cjk=False, stroke=6 * SS, stroke_color=outline, gradient=(top, bottom))
    t = d.fit(t, W - 16 * SS, H - 16 * SS)
    m = d.new(W, H)
    d.over_center(m, t, W / 2, H / 2)
    d.over(img, d.fill(d.blur(m.getchannel("A"), 7 * SS), glow))
    d.over(img, m)
    return d.down(img, w, h)


for _n, _t in (("count_down_3.png", "3"), ("count_down_2.png", "2"), ("count_down_1.png", "1")):
    PICTURES[_n] = functools.partial(_count_down, _n, _t, 120, 120, 110, (255, 246, 180), (255, 140, 40),
                                     (110, 40, 0), (255, 170, 60, 200))
PICTURES["count_down_go.png"] = functools.partial(_count_down, "count_down_go.png", "GO!", 170, 100, 84,
                                                  (255, 255, 255), (120, 230, 255), (130, 20, 90), (255, 90, 190, 220))


@picture("circle.png")
def approach_circle(name):
    """Key note's approach circle: 200 x 200, it closes onto the bubble."""
    size = 200
    S = size * SS
    c = S / 2
    img = d.new(S, S)
    ring = d.ring_mask(S, S, c, c, 94 * SS, 88 * SS)
    d.over(img, d.fill(d.blur(ring, 4 * SS), (90, 220, 255, 220)))
    d.over(img, d.fill(ring, (240, 252, 255, 255)))
    return d.down(img, size, size)


def _bubble(gold):
    """Glossy ring, 100 x 100; the ball sits in its clear middle."""
    size = 100
    S = size * SS
    c = S / 2
    img = d.new(S, S)
    r_out, r_in = 47 * SS, 37.5 * SS
    glow_col = (255, 200, 80, 200) if gold else (120, 220, 255, 170)
    d.over(img, d.fill(d.blur(d.ring_mask(S, S, c, c, r_out, r_in), 3 * SS), glow_col))
    d.over(img, d.fill(d.circle_mask(S, S, c, c, r_in), (200, 235, 255, 34) if not gold else (255, 230, 160, 40)))
    ring = d.ring_mask(S, S, c, c, r_out, r_in)
    if gold:
        stops = [(0.0, (255, 252, 220)), (0.45, (255, 206, 80)), (0.75, (220, 140, 20)), (1.0, (255, 220, 120))]
    else:
        stops = [(0.0, (255, 255, 255)), (0.45, (186, 228, 255)), (0.75, (90, 150, 230)), (1.0, (200, 240, 255))]
    paint = d.linear(S, S, stops, angle=60)
    d.over(img, d.fill(ring, paint))
    edge_dark = d.mask_sub(ring, d.ring_mask(S, S, c, c, r_out - 1.5 * SS, r_in + 1.5 * SS))
    d.over(img, d.fill(edge_dark, (20, 40, 90, 150) if not gold else (120, 60, 0, 150)))
    arc = d.mask(S, S)
    ImageDraw.Draw(arc).arc((c - 43 * SS, c - 43 * SS, c + 43 * SS, c + 43 * SS), 200, 290, fill=255, width=int(3.5 * SS))
    d.over(img, d.fill(d.blur(arc, 0.8 * SS), (255, 255, 255, 235)))
    dot = d.circle_mask(S, S, c + 30 * SS, c + 31 * SS, 2.5 * SS)
    d.over(img, d.fill(dot, (255, 255, 255, 200)))
    if gold:
        for x, y, s in ((82, 16, 16), (14, 74, 12), (88, 70, 10)):
            d.over_center(img, d.sparkle(s * SS, (255, 255, 240, 255)), x * SS, y * SS)
    return d.down(img, size, size)


@picture("bubble.png")
def bubble(name):
    return _bubble(False)


@picture("bubble_d.png")
def bubble_d(name):
    return _bubble(True)


BALL_COLOURS = {
    "ball1.png": ((255, 150, 205), (236, 36, 132), (120, 0, 60)),   # magenta
    "ball2.png": ((170, 250, 255), (20, 196, 226), (0, 80, 120)),   # cyan
    "ball3.png": ((255, 246, 160), (255, 186, 20), (150, 80, 0)),   # amber
}


def _ball(name):
    """Glossy ball, 80 x 80: light from the top left, the number goes in its
    lower half (where the number label is placed)."""
    light, base, dark = BALL_COLOURS[name]
    size = 80
    S = size * SS
    c = S / 2
    img = d.new(S, S)
    disc = d.circle_mask(S, S, c, c, 35.5 * SS)
    body = d.radial(S, S, c - 12 * SS, c - 14 * SS, 50 * SS, [(0.0, light), (0.45, base), (1.0, dark)])
    d.over(img, d.fill(disc, body))
    rim = d.mask_sub(disc, d.circle_mask(S, S, c - 2 * SS, c - 2 * SS, 33 * SS))
    d.over(img, d.fill(d.blur(rim, 1.5 * SS), (255, 255, 255, 90)))
    shine = d.ellipse_mask(S, S, (c - 24 * SS, c - 29 * SS, c + 6 * SS, c - 12 * SS))
    d.over(img, d.fill(d.blur(shine, 1.2 * SS), (255, 255, 255, 190)))
    d.over(img, d.fill(d.circle_mask(S, S, c + 13 * SS, c - 20 * SS, 3 * SS), (255, 255, 255, 160)))
    return d.down(img, size, size)


for _n in BALL_COLOURS:
    PICTURES[_n] = functools.partial(_ball, _n)


@picture("number.png")
def note_numbers(name):
    """Note numbers '1'-'5', five cells of 24 x 22. Glyphs sit at the top
    left of their cells so that, with the label's placement on the ball,
    each number is centred across the ball's lower half."""
    return kit.digit_strip("12345", 24, 22, 27, (255, 255, 255), (236, 240, 255), (20, 20, 50), stroke=2,
                           x_shift=-3.5, y_align="top")


def _judgement(text, top, bottom, outline):
    w, h = 96, 64
    W, H = w * SS, h * SS
    img = d.new(W, H)
    t = d.text_layer(text, 34 * SS, stroke=4 * SS, stroke_color=outline, gradient=(top, bottom))
    t = d.fit(t, W - 6 * SS, H - 6 * SS)
    m = d.new(W, H)
    d.over_center(m, t, W / 2, H / 2)
    d.over(img, d.fill(d.blur(m.getchannel("A"), 4 * SS), d.rgba(outline, 160)))
    d.over(img, m)
    return d.down(img, w, h)


@picture("miss_.png")
def miss(name):
    """Shown where a note was missed."""
    return _judgement("错过", (230, 236, 255), (140, 156, 200), (30, 36, 70))


@picture("error.png")
def error(name):
    """Shown where a note was touched out of order."""
    return _judgement("乱序", (255, 220, 170), (255, 80, 70), (100, 10, 10))


def _line(name, style):
    """Slider line, 220 x 36: (100 + 220 - 140) x 0.83 = 149 points between
    the bubble centres, 1.8 note widths. It fills from left (start) to right."""
    w, h = 220, 36
    W, H = w * SS, h * SS
    img = d.new(W, H)
    cy = H / 2
    band = d.round_rect_mask(W, H, (0, cy - 9 * SS, W, cy + 9 * SS), 9 * SS)
    core = d.round_rect_mask(W, H, (0, cy - 4 * SS, W, cy + 4 * SS), 4 * SS)
    if style == 1:
        d.over(img, d.fill(d.blur(band, 4 * SS), (90, 210, 255, 190)))
        d.over(img, d.fill(core, (230, 250, 255, 230)))
        for x in range(30, 200, 26):
            m = d.polygon_mask(W, H, [(x * SS, cy - 11 * SS), ((x + 12) * SS, cy), (x * SS, cy + 11 * SS),
                                      ((x + 5) * SS, cy)])
            d.over(img, d.fill(d.blur(m, 1.5 * SS), (40, 120, 220, 200)))
            d.over(img, d.fill(m, (255, 255, 255, 255)))
    elif style == 2:
        d.over(img, d.fill(d.blur(band, 4 * SS), (255, 110, 200, 170)))
        d.over(img, d.fill(core, (255, 210, 240, 150)))
        for i, x in enumerate(range(24, 206, 18)):
            r = 5.5 if i % 2 == 0 else 3.5
            dot = d.circle_mask(W, H, x * SS, cy, r * SS)
            d.over(img, d.fill(d.blur(dot, 2 * SS), (255, 80, 180, 230)))
            d.over(img, d.fill(dot, (255, 255, 255, 255)))
    else:
        d.over(img, d.fill(d.blur(band, 4 * SS), (255, 190, 70, 190)))
        ribbon = d.linear(W, H, [(0.0, (255, 240, 190, 240)), (0.5, (255, 196, 70, 240)), (1.0, (255, 240, 190, 240))])
        d.over(img, d.fill(d.round_rect_mask(W, H, (0, cy - 6 * SS, W, cy + 6 * SS), 6 * SS), ribbon))
        for x, s in ((40, 18), (80, 12), (115, 18), (150, 12), (186, 18)):
            d.over_center(img, d.sparkle(s * SS, (255, 255, 255, 255)), x * SS, cy)
    return d.down(img, w, h)


for _i in (1, 2, 3):
    PICTURES["connect_line%d.png" % _i] = functools.partial(_line, "connect_line%d.png" % _i, _i)


def _combo_glyph(name, text):
    """Combo display glyphs, 36 x 48 each; the sign has the digits' width."""
    w, h = 36, 48
    W, H = w * SS, h * SS
    img = d.new(W, H)
    t = d.text_layer(text, 50 * SS, cjk=False, stroke=4 * SS, stroke_color=(110, 40, 0),
                     gradient=((255, 250, 200), (255, 150, 30)))
    t = d.fit(t, W - 2 * SS, H - 2 * SS)
    m = d.new(W, H)
    d.over_center(m, t, W / 2, H / 2)
    d.over(img, d.fill(d.blur(m.getchannel("A"), 3 * SS), (255, 160, 40, 150)))
    d.over(img, m)
    return d.down(img, w, h)


for _i in range(10):
    PICTURES["score-%d.png" % _i] = functools.partial(_combo_glyph, "score-%d.png" % _i, str(_i))
PICTURES["score-x.png"] = functools.partial(_combo_glyph, "score-x.png", "×")


# ============================================================ spinner

@picture("spiner.png")
def spinner_wheel(name):
    """The wheel (drawn at 0.7): a glowing record with clockwise marks, so
    that its turning is easy to see."""
    size = 340
    S = size * SS
    c = S / 2
    img = d.new(S, S)
    d.over(img, d.fill(d.blur(d.circle_mask(S, S, c, c, 164 * SS), 8 * SS), (90, 200, 255, 170)))
    d.over(img, d.fill(d.circle_mask(S, S, c, c, 166 * SS), (255, 200, 90)))
    d.over(img, d.fill(d.circle_mask(S, S, c, c, 160 * SS), d.radial(S, S, c, c, 170 * SS, [(0.0, (40, 50, 120)), (0.8, (14, 18, 54)), (1.0, (30, 40, 100))])))
    grooves = d.mask(S, S)
    dr = ImageDraw.Draw(grooves)
    for r in range(60, 156, 7):
        dr.ellipse((c - r * SS, c - r * SS, c + r * SS, c + r * SS), outline=255, width=SS)
    d.over(img, d.fill(grooves, (140, 170, 255, 46)))
    ticks = d.mask(S, S)
    dr = ImageDraw.Draw(ticks)
    for i in range(24):
        a = math.radians(i * 15 - 90)
        r0, r1 = (140, 156) if i % 2 == 0 else (146, 156)
        dr.line([(c + r0 * SS * math.cos(a), c + r0 * SS * math.sin(a)), (c + r1 * SS * math.cos(a), c + r1 * SS * math.sin(a))],
                fill=255, width=3 * SS)
    d.over(img, d.fill(ticks, (255, 226, 150, 220)))
    sheen = d.mask(S, S)
    ImageDraw.Draw(sheen).pieslice((c - 150 * SS, c - 150 * SS, c + 150 * SS, c + 150 * SS), 200, 250, fill=255)
    ImageDraw.Draw(sheen).pieslice((c - 150 * SS, c - 150 * SS, c + 150 * SS, c + 150 * SS), 20, 70, fill=255)
    d.over(img, d.fill(d.blur(sheen, 10 * SS), (255, 255, 255, 40)))
    # A bright pointer at the top, so one full turn is easy to follow.
    d.over(img, d.fill(d.blur(d.polygon_mask(S, S, [(c, 4 * SS), (c + 16 * SS, 34 * SS), (c - 16 * SS, 34 * SS)]), 4 * SS), (255, 90, 190, 230)))
    d.over(img, d.fill(d.polygon_mask(S, S, [(c, 8 * SS), (c + 12 * SS, 32 * SS), (c - 12 * SS, 32 * SS)]), (255, 240, 250)))
    d.over(img, d.fill(d.circle_mask(S, S, c, c, 48 * SS), d.radial(S, S, c - 10 * SS, c - 10 * SS, 60 * SS, [(0.0, (255, 220, 140)), (1.0, (230, 110, 30))])))
    d.over(img, d.fill(d.circle_mask(S, S, c, c, 8 * SS), (20, 20, 50)))
    return d.down(img, size, size)


@picture("spiner_power.png")
def spinner_power(name):
    """Power that fills the wheel from the bottom up (drawn at 0.7, anchored
    at its bottom centre). The disc sits in the lower 260 rows, which puts
    it on the wheel's centre; the rows above it are clear."""
    w, h = 260, 322
    W, H = w * SS, h * SS
    img = d.new(W, H)
    c, cy, r = W / 2, H - 130 * SS, 126 * SS
    disc = d.circle_mask(W, H, c, cy, r)
    d.over(img, d.fill(disc, d.radial(W, H, c, cy, r, [(0.0, (255, 250, 200, 230)), (0.45, (255, 150, 60, 215)),
                                                     (0.85, (255, 60, 160, 200)), (1.0, (255, 150, 230, 230))])))
    swirl = d.mask(W, H)
    dr = ImageDraw.Draw(swirl)
    for k in range(6):
        a0 = k * 60
        dr.arc((c - 100 * SS, cy - 100 * SS, c + 100 * SS, cy + 100 * SS), a0, a0 + 34, fill=255, width=5 * SS)
        dr.arc((c - 64 * SS, cy - 64 * SS, c + 64 * SS, cy + 64 * SS), a0 + 30, a0 + 58, fill=255, width=4 * SS)
    d.over(img, d.fill(d.blur(swirl, 2 * SS), (255, 255, 255, 150)))
    return d.down(img, w, h)


@picture("spinner-spin.png")
def spinner_spin(name):
    """Drawn over the wheel's centre at 0.5: clockwise arrows and a caption."""
    size = 240
    S = size * SS
    c = S / 2
    img = d.new(S, S)
    arcs = d.mask(S, S)
    dr = ImageDraw.Draw(arcs)
    r = 98 * SS
    for k in range(3):
        a0 = k * 120 - 80
        dr.arc((c - r, c - r, c + r, c + r), a0, a0 + 80, fill=255, width=12 * SS)
        a = math.radians(a0 + 80)
        tip = math.radians(a0 + 98)
        base_o, base_i = r + 18 * SS, r - 18 * SS
        dr.polygon([(c + base_o * math.cos(a), c + base_o * math.sin(a)), (c + base_i * math.cos(a), c + base_i * math.sin(a)),
                    (c + r * math.cos(tip), c + r * math.sin(tip))], fill=255)
    d.over(img, d.fill(d.blur(arcs, 4 * SS), (60, 20, 90, 200)))
    d.over(img, d.fill(arcs, d.linear(S, S, [(0.0, (255, 255, 255)), (1.0, (180, 240, 255))])))
    cap = d.text_layer("旋转!", 54 * SS, stroke=6 * SS, stroke_color=(110, 20, 80), gradient=((255, 255, 255), (255, 200, 240)))
    d.over_center(img, cap, c, c)
    return d.down(img, size, size)


@picture("spiner_numbers.png")
def spinner_numbers(name):
    """Spinner count-down digits '0'-'9', ten cells of 88 x 85."""
    return kit.digit_strip("0123456789", 88, 85, 84, (255, 255, 255), (130, 230, 255), (30, 20, 90), stroke=5,
                           glow=((90, 200, 255, 190), 5))


# ============================================================ pause panel

@picture("bg_pause.png")
def bg_pause(name):
    """Pause panel (drawn at 0.8) with its title above the four buttons."""
    w, h = 300, 400
    img = kit.glass_panel(w, h, radius=30)
    cap = kit.gold_text("暂 停", 34, glow=(255, 180, 60, 120))
    d.over_center(img, cap, w * SS / 2, 32 * SS)
    return d.down(img, w, h)


for _n, _t in (("btn_pause_back.png", "继续游戏"), ("btn_pause_restart.png", "重新开始"),
               ("btn_pause_to_choose_song.png", "选择歌曲"), ("btn_pause_to_main.png", "返回主菜单")):
    PICTURES[_n] = functools.partial(lambda n, t: kit.warm_button(220, 70, t, size=30), _n, _t)


# ============================================================ result panel

@picture("bg_result.png", "bg_result_fail.png")
def bg_result(name):
    """Result panel (drawn at 0.7): rows for score, combo, misses and medals.
    After a failed song only score and combo show: one rule between them,
    no empty rows ruled below."""
    w, h = 600, 316
    W, H = w * SS, h * SS
    img = kit.glass_panel(w, h, radius=30)
    line = d.mask(W, H)
    dr = ImageDraw.Draw(line)
    for y in (147,) if name == "bg_result_fail.png" else (147, 197, 247):
        dr.rectangle((40 * SS, y * SS, (w - 40) * SS, (y + 1.5) * SS), fill=255)
    fade = d.linear(W, H, [(0.0, (0, 0, 0, 0)), (0.2, (0, 0, 0, 255)), (0.8, (0, 0, 0, 255)), (1.0, (0, 0, 0, 0))], angle=0).getchannel("A")
    d.over(img, d.fill(d.mask_mul(line, fade), (255, 210, 120, 90)))
    return d.down(img, w, h)


def _banner(name, text, top, bottom, edge, text_top, text_bottom, outline):
    """A ribbon banner with folded tails for the result title."""
    w, h = 400, 96
    W, H = w * SS, h * SS
    img = d.new(W, H)
    for side in (-1, 1):
        x0 = W / 2 + side * 150 * SS
        x1 = W / 2 + side * 196 * SS
        tail = d.polygon_mask(W, H, [(x0, 22 * SS), (x1, 22 * SS), (x1 - side * 16 * SS, 51 * SS), (x1, 80 * SS), (x0, 80 * SS)])
        d.over(img, d.fill(tail, d.rgba(edge)))
        d.over(img, d.fill(d.polygon_mask(W, H, [(x0, 70 * SS), (x0 + side * 22 * SS, 80 * SS), (x0, 80 * SS)]), (0, 0, 0, 90)))
    body = d.round_rect_mask(W, H, (44 * SS, 8 * SS, W - 44 * SS, 72 * SS), 14 * SS)
    d.over(img, d.fill(d.blur(body, 3 * SS), (0, 0, 0, 140)), 0, 3 * SS)
    d.over(img, d.fill(body, d.linear(W, H, [(0.0, d.rgba(top)), (1.0, d.rgba(bottom))])))
    d.over(img, d.fill(d.mask_sub(body, d.round_rect_mask(W, H, (48 * SS, 12 * SS, W - 48 * SS, 68 * SS), 11 * SS)), (255, 255, 255, 110)))
    t = d.text_layer(text, 40 * SS, stroke=4 * SS, stroke_color=outline, gradient=(text_top, text_bottom),
                     shadow=(0, 2 * SS, 2 * SS, (0, 0, 0, 160)), spacing=4 * SS)
    d.over_center(img, t, W / 2, 40 * SS)
    return d.down(img, w, h)


PICTURES["title_result_win.png"] = functools.partial(
    _banner, "title_result_win.png", "挑战成功", (255, 190, 70), (220, 100, 20), (170, 70, 10),
    (255, 255, 255), (255, 240, 200), (120, 40, 0))
PICTURES["title_result_fail.png"] = functools.partial(
    _banner, "title_result_fail.png", "挑战失败", (120, 130, 170), (60, 66, 110), (44, 48, 84),
    (240, 244, 255), (200, 208, 230), (30, 30, 60))


def _result_caption(name, text):
    """Result row caption, 140 x 40: text on the left, clear on the right,
    so that every row's value starts at the same x."""
    w, h = 140, 40
    img = d.new(w * SS, h * SS)
    t = d.fit(kit.gold_text(text, 28), (w - 12) * SS, h * SS)
    d.over(img, t, 2 * SS, (h * SS - t.size[1]) / 2)
    return d.down(img, w, h)


for _n, _t in (("result_score.png", "得分"), ("result_combo.png", "最大连击"),
               ("result_turnover.png", "失误"), ("result_medal.png", "奖牌")):
    PICTURES[_n] = functools.partial(_result_caption, _n, _t)


@picture("result_numbers.png")
def result_numbers(name):
    """Result and best-record digits '0'-'9', ten cells of 38 x 35."""
    return kit.digit_strip("0123456789", 38, 35, 38, (255, 255, 255), (255, 214, 110), (80, 36, 0), stroke=3)


MEDAL_METALS = (((255, 244, 170), (236, 170, 30), (130, 76, 0)),     # gold, level 0
                ((250, 252, 255), (176, 190, 210), (80, 90, 110)),   # silver, level 1
                ((255, 212, 170), (200, 116, 60), (100, 50, 16)))    # bronze, level 2


def _medal_icon(kind, S, c, cy, col):
    m = d.mask(S, S)
    dr = ImageDraw.Draw(m)
    if kind == "score":
        dr.polygon(kit.star_points(c, cy, 24 * SS, 10 * SS), fill=255)
    elif kind == "combo":
        for dx in (-10, 10):
            dr.rounded_rectangle((c + (dx - 11) * SS, cy - 8 * SS, c + (dx + 11) * SS, cy + 8 * SS), radius=8 * SS,
                                 outline=255, width=5 * SS)
    else:
        for r, wid in ((22, 4), (13, 4)):
            dr.ellipse((c - r * SS, cy - r * SS, c + r * SS, cy + r * SS), outline=255, width=wid * SS)
        dr.ellipse((c - 5 * SS, cy - 5 * SS, c + 5 * SS, cy + 5 * SS), fill=255)
    return d.fill(m, col)


def _medal(name, kind):
    """Three cells of 95 x 111: gold, silver and bronze medals."""
    cw, ch = 95, 111
    S_w, S_h = cw * SS, ch * SS
    out = d.new(cw * 3 * SS, ch * SS)
    ribbons = {"score": ((230, 50, 90), (40, 90, 200)), "combo": ((250, 140, 30), (150, 50, 200)),
               "hits": ((30, 170, 200), (230, 60, 140))}[kind]
    for i, (light, base, dark) in enumerate(MEDAL_METALS):
        cell = d.new(S_w, S_h)
        c = S_w / 2
        for j, (x0, col) in enumerate(((c - 30 * SS, ribbons[0]), (c + 2 * SS, ribbons[1]))):
            rib = d.polygon_mask(S_w, S_h, [(x0, 2 * SS), (x0 + 28 * SS, 2 * SS), (x0 + 28 * SS, 50 * SS), (x0 + 14 * SS, 42 * SS), (x0, 50 * SS)])
            d.over(cell, d.fill(rib, d.rgba(col)))
            d.over(cell, d.fill(d.polygon_mask(S_w, S_h, [(x0 + 11 * SS, 2 * SS), (x0 + 17 * SS, 2 * SS), (x0 + 17 * SS, 40 * SS), (x0 + 11 * SS, 40 * SS)]), (255, 255, 255, 90)))
        cy = 68 * SS
        d.over(cell, d.fill(d.blur(d.circle_mask(S_w, S_h, c, cy + 2 * SS, 40 * SS), 3 * SS), (0, 0, 0, 130)))
        d.over(cell, d.fill(d.circle_mask(S_w, S_h, c, cy, 40 * SS), d.rgba(dark)))
        d.over(cell, d.fill(d.circle_mask(S_w, S_h, c, cy, 36 * SS), d.radial(S_w, S_h, c - 12 * SS, cy - 14 * SS, 56 * SS, [(0.0, light), (0.55, base), (1.0, dark)])))
        d.over(cell, d.fill(d.ring_mask(S_w, S_h, c, cy, 30 * SS, 28 * SS), d.rgba(light, 200)))
        icon_shadow = _medal_icon(kind, S_w, c, cy + 1.5 * SS, d.rgba(dark, 200))
        d.over(cell, icon_shadow)
        d.over(cell, _medal_icon(kind, S_w, c, cy, (255, 255, 255, 235)))
        d.over(cell, d.fill(d.blur(d.ellipse_mask(S_w, S_h, (c - 24 * SS, cy - 32 * SS, c + 8 * SS, cy - 18 * SS)), 2 * SS), (255, 255, 255, 120)))
        d.over(out, cell, i * S_w, 0)
    return d.down(out, cw * 3, ch)


for _n, _k in (("medal_scores.png", "score"), ("medal_combos.png", "combo"), ("medal_hits.png", "hits")):
    PICTURES[_n] = functools.partial(_medal, _n, _k)


for _n, _t in (("btn_to_choose_song.png", "选歌"), ("btn_restart.png", "重玩"), ("btn_to_main.png", "主菜单")):
    PICTURES[_n] = functools.partial(lambda n, t: kit.warm_button(170, 72, t, size=32), _n, _t)


# ============================================================ song chooser, rank list, friend info

@picture("bg_info.png")
def bg_info(name):
    """Light information card for dark text, 640 x 640. Screens cut it into
    horizontal slices (rank list: top 130 and bottom 60 rows; friend info:
    top 255 and bottom 55), so its middle is plain from top to bottom."""
    w, h = 640, 640
    W, H = w * SS, h * SS
    img = kit.cream_card(w, h, radius=34)
    corner = d.mask(W, H)
    dr = ImageDraw.Draw(corner)
    for x, y in ((30, 30), (w - 30, 30), (30, h - 30), (w - 30, h - 30)):
        dr.polygon(kit.star_points(x * SS, y * SS, 9 * SS, 3.5 * SS, n=4, rot=0), fill=255)
    d.over(img, d.fill(corner, (214, 150, 60, 200)))
    return d.down(img, w, h)


def _brown_caption(name, text, w=130, h=36, size=26, align="left"):
    return kit.label(text, w, h, size, color=(96, 52, 12), align=align, pad=4)


for _n, _t in (("label_cs_max_score.png", "最高分"), ("label_cs_max_combo.png", "最大连击"),
               ("label_cs_min_turnover.png", "最少失误"), ("label_cs_medal.png", "奖牌")):
    PICTURES[_n] = functools.partial(_brown_caption, _n, _t)


def _note_icon(S, cx, cy, size, col):
    m = d.mask(S[0], S[1])
    dr = ImageDraw.Draw(m)
    u = size * SS
    dr.ellipse((cx - 0.5 * u, cy + 0.15 * u, cx + 0.05 * u, cy + 0.55 * u), fill=255)
    dr.ellipse((cx + 0.25 * u, cy + 0.05 * u, cx + 0.8 * u, cy + 0.45 * u), fill=255)
    dr.rectangle((cx - 0.06 * u, cy - 0.55 * u, cx + 0.05 * u, cy + 0.35 * u), fill=255)
    dr.rectangle((cx + 0.69 * u, cy - 0.65 * u, cx + 0.8 * u, cy + 0.25 * u), fill=255)
    dr.polygon([(cx - 0.06 * u, cy - 0.55 * u), (cx + 0.8 * u, cy - 0.65 * u), (cx + 0.8 * u, cy - 0.45 * u), (cx - 0.06 * u, cy - 0.35 * u)], fill=255)
    return d.fill(m, col)


@picture("bg_song_list.png")
def song_item(name):
    """One song of the carousel (drawn at 0.83, anchored at its left middle).
    The title starts 60 pixels in; a note sits in the margin before it. Its
    right end is cut flat: wide enough that the row on the centre line (at
    x 480) runs past the window's right edge rather than ending short of it."""
    w, h = 400, 80
    W, H = w * SS, h * SS
    img = d.new(W, H)
    card = kit.cream_card(w + 40, h, radius=36)
    d.over(img, card)
    d.over(img, d.fill(d.circle_mask(W, H, 24 * SS, H / 2, 17 * SS), d.linear(W, H, [(0.0, (255, 200, 100)), (1.0, (240, 120, 40))])))
    d.over(img, _note_icon((W, H), 20 * SS, H / 2 + 1 * SS, 15, (255, 255, 255, 255)))
    return d.down(img, w, h)


@picture("undownload.png")
def undownload(name):
    """Mark of a song that is not downloaded yet: a download badge."""
    size = 48
    S = size * SS
    c = S / 2
    img = d.new(S, S)
    d.over(img, d.fill(d.circle_mask(S, S, c, c, 22 * SS), (150, 40, 20)))
    d.over(img, d.fill(d.circle_mask(S, S, c, c, 20 * SS), d.linear(S, S, [(0.0, (255, 170, 80)), (1.0, (230, 70, 40))])))
    m = d.mask(S, S)
    dr = ImageDraw.Draw(m)
    dr.rectangle((c - 3.5 * SS, 11 * SS, c + 3.5 * SS, 25 * SS), fill=255)
    dr.polygon([(c - 10 * SS, 23 * SS), (c + 10 * SS, 23 * SS), (c, 33 * SS)], fill=255)
    dr.rectangle((c - 11 * SS, 35 * SS, c + 11 * SS, 38 * SS), fill=255)
    d.over(img, d.fill(m, d.WHITE))
    return d.down(img, size, size)


def _tab(name, text, icon):
    """Vertical tab of the rank list, 110 x 140; the unselected one is tinted grey."""
    w, h = 110, 140
    W = w * SS
    img = kit.button_body(w, h, 24, "amber")
    icon_l = icon(34)
    d.over_center(img, icon_l, W / 2, 30 * SS)
    for i, ch in enumerate(text):
        cap = kit.caption(ch, 32, "amber")
        d.over_center(img, cap, W / 2, (70 + i * 36) * SS)
    return d.down(img, w, h)


def _icon_sun(size):
    s = size * SS
    m = d.mask(s, s)
    dr = ImageDraw.Draw(m)
    c = s / 2
    dr.ellipse((c - 0.22 * s, c - 0.22 * s, c + 0.22 * s, c + 0.22 * s), fill=255)
    for i in range(8):
        a = math.radians(i * 45)
        dr.line([(c + 0.32 * s * math.cos(a), c + 0.32 * s * math.sin(a)), (c + 0.46 * s * math.cos(a), c + 0.46 * s * math.sin(a))],
                fill=255, width=int(0.08 * s))
    return _white_icon(m)


def _icon_crown(size):
    s = size * SS
    m = d.mask(s, s)
    ImageDraw.Draw(m).polygon([(0.08 * s, 0.3 * s), (0.3 * s, 0.5 * s), (0.5 * s, 0.15 * s), (0.7 * s, 0.5 * s), (0.92 * s, 0.3 * s),
                               (0.82 * s, 0.82 * s), (0.18 * s, 0.82 * s)], fill=255)
    return _white_icon(m)


PICTURES["tab_rank_today.png"] = functools.partial(_tab, "tab_rank_today.png", "今日", _icon_sun)
PICTURES["tab_rank_total.png"] = functools.partial(_tab, "tab_rank_total.png", "总榜", _icon_crown)


@picture("logo_rank.png")
def logo_rank(name):
    """Rank list heading: a trophy and its title."""
    w, h = 280, 100
    W, H = w * SS, h * SS
    img = d.new(W, H)
    t = _icon_trophy(70)
    tm = t.getchannel("A")
    gold = d.fill(tm, d.linear(tm.size[0], tm.size[1], [(0.0, (255, 246, 170)), (1.0, (236, 150, 20))]))
    d.over(img, d.fill(d.blur(tm, 5 * SS), (255, 190, 60, 160)), 8 * SS, (H - tm.size[1]) / 2)
    d.over(img, gold, 8 * SS, (H - tm.size[1]) / 2)
    cap = kit.gold_text("排行榜", 46, glow=(255, 170, 60, 150))
    d.over(img, cap, 86 * SS, (H - cap.size[1]) / 2)
    return d.down(img, w, h)


for _n, _t in (("title_r_table_rank.png", "名次"), ("title_r_table_nickname.png", "昵称"),
               ("title_r_table_score.png", "分数"), ("title_f_table_own_song.png", "歌曲"),
               ("title_f_table_max_score.png", "最高分"), ("title_f_table_rank.png", "排名")):
    PICTURES[_n] = functools.partial(_brown_caption, _n, _t, 130, 36, 26, "center")


@picture("divider.png")
def divider(name):
    """Thin line between table rows (drawn at 0.7), fading at both ends."""
    w, h = 560, 8
    W, H = w * SS, h * SS
    line = d.mask(W, H)
    ImageDraw.Draw(line).rectangle((0, 3 * SS, W, 5 * SS), fill=255)
    fade = d.linear(W, H, [(0.0, (0, 0, 0, 0)), (0.15, (0, 0, 0, 255)), (0.85, (0, 0, 0, 255)), (1.0, (0, 0, 0, 0))], angle=0).getchannel("A")
    img = d.fill(d.mask_mul(line, fade), (170, 110, 40, 220))
    shine = d.mask(W, H)
    ImageDraw.Draw(shine).rectangle((0, 5 * SS, W, 6 * SS), fill=255)
    d.over(img, d.fill(d.mask_mul(shine, fade), (255, 255, 255, 150)))
    return d.down(img, w, h)


# ============================================================ friends

def _title_band(name, w):
    """Title band at the top of the friend screens (drawn at 0.9)."""
    h = 70
    H = h * SS
    img = kit.glass_panel(w, h, radius=34, alpha=240)
    for x in (34, w - 34):
        d.over_center(img, d.sparkle(22 * SS, (255, 220, 140, 255)), x * SS, H / 2)
    return d.down(img, w, h)


PICTURES["bg_title_middle.png"] = functools.partial(_title_band, "bg_title_middle.png", 420)
PICTURES["bg_title_long.png"] = functools.partial(_title_band, "bg_title_long.png", 560)


def _title(name, text):
    """Screen title lettering (drawn at 0.75 over its band)."""
    t = kit.gold_text(text, 50, glow=(255, 170, 60, 140))
    return d.down(t, t.size[0] // SS, t.size[1] // SS)


for _n, _t in (("title_friend.png", "好友"), ("title_friend_recommend.png", "推荐好友"),
               ("title_friend_invite_inside.png", "邀请好友")):
    PICTURES[_n] = functools.partial(_title, _n, _t)


@picture("btn_bg.png")
def btn_bg(name):
    """Body of the friends hub's big buttons; the caption is a separate picture."""
    return kit.warm_button(320, 80)


def _big_caption(name, text):
    """Caption laid centred on "btn_bg.png", 240 x 56, clear background."""
    w, h = 240, 56
    img = d.new(w * SS, h * SS)
    cap = d.fit(kit.caption(text, 36), (w - 8) * SS, (h - 4) * SS)
    d.over_center(img, cap, w * SS / 2, h * SS / 2)
    return d.down(img, w, h)


for _n, _t in (("btn_friend.png", "好友列表"), ("btn_friend_recommend.png", "推荐好友"),
               ("btn_friend_invite_inside.png", "邀请好友")):
    PICTURES[_n] = functools.partial(_big_caption, _n, _t)


@picture("bg_list_item.png")
def list_item(name):
    """Row of the friend lists (drawn at 0.83, anchored at its left middle),
    with a frame where the avatar goes."""
    w, h = 780, 96
    W, H = w * SS, h * SS
    img = kit.cream_card(w, h, radius=26)
    ax, ay = 90 * SS, H / 2
    d.over(img, d.fill(d.ring_mask(W, H, ax, ay, 42 * SS, 38.5 * SS), (214, 150, 60)))
    return d.down(img, w, h)


for _n, _t, _p in (("check_detail.png", "查看", "orange"), ("btn_send_request.png", "加好友", "orange"),
                   ("btn_send_invite.png", "邀请", "amber")):
    PICTURES[_n] = functools.partial(lambda n, t, p: kit.warm_button(130, 56, t, palette=p), _n, _t, _p)


@picture("loadmore.png")
def loadmore(name):
    return kit.warm_button(240, 60, "加载更多", palette="amber", size=26)


# ============================================================ help tutorial

HELP_TEXT = {
    "help_1.png": ("跟着节奏，按数字顺序点击泡泡", "泡泡开始缩小前点中，得分最高"),
    "help_2.png": ("带圆圈的 1 号泡泡是每组的开头", "圆圈收拢到泡泡时点击，得分最高"),
    "help_3.png": ("按住起点泡泡，沿连线拖到终点", "拖到终点之前不要松手"),
    "help_4.png": ("转盘出现时，按顺时针方向画圈", "转得越多分越高，还能开启双倍得分"),
}


def _page_point(x, y):
    """Screen point of a demo (page centred at (400, 255), scale 0.7) to page pixels."""
    return 320 + (x - 400) / 0.7, 200 + (255 - y) / 0.7


def _mini_note(img, x, y, number, ball="ball1.png", circle=False):
    """A small note on a help page, built from the play screen's pictures."""
    k = 0.56
    parts = [PICTURES["bubble.png"](), PICTURES[ball]()]
    if circle:
        parts.insert(0, PICTURES["circle.png"]().resize((int(200 * k * 0.75), int(200 * k * 0.75)), Image.LANCZOS))
    for p in parts:
        if p.size[0] != int(200 * k * 0.75):
            p = p.resize((int(p.size[0] * k), int(p.size[1] * k)), Image.LANCZOS)
        d.over_center(img, p, x, y)
    t = d.text_layer(str(number), 20, cjk=False, stroke=2, stroke_color=(20, 20, 50))
    d.over_center(img, t, x, y + 7)


def _help_page(name):
    """Tutorial page, 640 x 400 (drawn at 0.7): two lines of text on top and
    a small play scene where the demo hand acts."""
    w, h = 640, 400
    img = PICTURES["bg_blue.png"]().resize((800, 500), Image.LANCZOS).crop((80, 50, 80 + w, 50 + h))
    band = d.new(w, h)
    d.over(band, d.fill(d.round_rect_mask(w, h, (20, 18, w - 20, 142), 20), (8, 12, 40, 190)))
    d.over(img, band)
    first, second = HELP_TEXT[name]
    t1 = kit.gold_text(first, 30)
    d.over_center(img, d.down(t1, t1.size[0] // SS, t1.size[1] // SS), w / 2, 56)
    t2 = d.text_layer(second, 24, color=(220, 232, 255), shadow=(0, 1, 1, (0, 0, 0, 200)))
    d.over_center(img, t2, w / 2, 106)
    page = name[5]
    if page in "12":
        for (sx, sy), n, circ in (((400, 165), 1, page == "2"), ((550, 135), 2, False), ((315, 135), 3, False)):
            px, py = _page_point(sx, sy)
            _mini_note(img, px, py, n, circle=circ)
    elif page == "3":
        (ax, ay), (bx, by) = _page_point(360, 175), _page_point(500, 155)
        line = PICTURES["connect_line1.png"]()
        length = math.hypot(bx - ax, by - ay)
        line = line.resize((int(length + 30), 22), Image.LANCZOS).rotate(-math.degrees(math.atan2(by - ay, bx - ax)), expand=True, resample=Image.BICUBIC)
        d.over_center(img, line, (ax + bx) / 2, (ay + by) / 2)
        _mini_note(img, ax, ay, 2, ball="ball2.png")
        _mini_note(img, bx, by, 3, ball="ball2.png")
    else:
        cx, cy = _page_point(425, 175)
        wheel = PICTURES["spiner.png"]().resize((150, 150), Image.LANCZOS)
        d.over_center(img, wheel, cx, cy)
        spin = PICTURES["spinner-spin.png"]().resize((72, 72), Image.LANCZOS)
        d.over_center(img, spin, cx, cy)
    return img


for _i in (1, 2, 3, 4):
    PICTURES["help_%d.png" % _i] = functools.partial(_help_page, "help_%d.png" % _i)


@picture("bg_help.png")
def bg_help(name):
    """Backing of the tutorial window (drawn at 0.7, behind the pages)."""
    w, h = 680, 440
    return d.down(kit.glass_panel(w, h, radius=30, alpha=250), w, h)


@picture("bg_help_up.png")
def bg_help_up(name):
    """Frame over the tutorial pages (drawn at 0.7): a warm border around a
    clear 640 x 400 window, with the title on a tab above it."""
    w, h = 700, 520
    W, H = w * SS, h * SS
    img = d.new(W, H)
    x0, y0, x1, y1 = 30 * SS, 60 * SS, (w - 30) * SS, (h - 60) * SS
    frame = d.mask_sub(d.round_rect_mask(W, H, (x0 - 16 * SS, y0 - 16 * SS, x1 + 16 * SS, y1 + 16 * SS), 30 * SS),
                       d.round_rect_mask(W, H, (x0, y0, x1, y1), 14 * SS))
    d.over(img, d.fill(d.blur(frame, 4 * SS), (0, 0, 0, 150)))
    d.over(img, d.fill(frame, d.linear(W, H, [(0.0, (255, 214, 110)), (1.0, (220, 120, 30))])))
    edge = d.mask_sub(d.round_rect_mask(W, H, (x0 - 4 * SS, y0 - 4 * SS, x1 + 4 * SS, y1 + 4 * SS), 18 * SS),
                      d.round_rect_mask(W, H, (x0, y0, x1, y1), 14 * SS))
    d.over(img, d.fill(edge, (120, 50, 0, 255)))
    tab = kit.warm_button(220, 56, "游戏帮助", size=28)
    tab = tab.resize((220 * SS, 56 * SS), Image.LANCZOS)
    d.over_center(img, tab, W / 2, y0 - 22 * SS)
    return d.down(img, w, h)


def _hand(name, pressing):
    """Demo hand, 120 x 120, with the fingertip at the picture's centre and
    the hand above it, reaching down: the demos tap near the pages' lower
    edge, where a hand hanging below the fingertip ran out of the frame."""
    size = 120
    S = size * SS
    img = d.new(S, S)
    tip_x, tip_y = 60, 60
    off = 0 if pressing else 6
    m = d.mask(S, S)
    dr = ImageDraw.Draw(m)
    fx, fy = tip_x + off, tip_y + off
    dr.rounded_rectangle(((fx - 7) * SS, (fy - 2) * SS, (fx + 7) * SS, (fy + 36) * SS), radius=7 * SS, fill=255)
    dr.rounded_rectangle(((fx - 9) * SS, (fy + 22) * SS, (fx + 40) * SS, (fy + 62) * SS), radius=14 * SS, fill=255)
    for k, dx in enumerate((13, 25, 36)):
        dr.rounded_rectangle(((fx + dx - 6) * SS, (fy + 16 + k * 2) * SS, (fx + dx + 6) * SS, (fy + 40) * SS), radius=6 * SS, fill=255)
    dr.rounded_rectangle(((fx - 20) * SS, (fy + 34) * SS, (fx - 2) * SS, (fy + 46) * SS), radius=6 * SS, fill=255)
    m = m.rotate(-18, center=(fx * SS, fy * SS), resample=Image.BICUBIC)
    m = m.transpose(Image.FLIP_TOP_BOTTOM)
    if pressing:
        ring = d.ring_mask(S, S, tip_x * SS, tip_y * SS, 20 * SS, 16 * SS)
        d.over(img, d.fill(d.blur(ring, 3 * SS), (90, 220, 255, 220)))
        d.over(img, d.fill(ring, (230, 250, 255, 230)))
    shadow = d.blur(m, 4 * SS)
    d.over(img, d.fill(shadow, (0, 0, 0, 150 if not pressing else 110)), 5 * SS if not pressing else 2 * SS, 7 * SS if not pressing else 3 * SS)
    outline = m.filter(ImageFilter.MaxFilter(2 * 3 * SS + 1))
    d.over(img, d.fill(outline, (60, 40, 60)))
    d.over(img, d.fill(m, d.linear(S, S, [(0.0, (255, 255, 255)), (1.0, (226, 226, 240))])))
    return d.down(img, size, size)


PICTURES["help_hand_1.png"] = functools.partial(_hand, "help_hand_1.png", False)
PICTURES["help_hand_2.png"] = functools.partial(_hand, "help_hand_2.png", True)


@picture("btn_pre.png")
def btn_pre(name):
    return kit.round_button(76, icon=kit.arrow_icon(40, "left"))


@picture("btn_next.png")
def btn_next(name):
    return kit.round_button(76, icon=kit.arrow_icon(40, "right"))


# ============================================================ particles

@picture("32.png")
def particle(name):
    """Particle texture: a soft round dot, white so that emitters can tint it."""
    size = 32
    return d.radial(size, size, 15.5, 15.5, 16, [(0.0, (255, 255, 255, 255)), (0.35, (255, 255, 255, 200)),
                                                (0.7, (255, 255, 255, 60)), (1.0, (255, 255, 255, 0))])


@picture("icon.png")
def app_icon(name):
    """The application icon, 256 x 256: note 1 with its closing timing ring on a
    rounded tile of night sky (the desktop window's icon and the installed one)."""
    size = 256
    S = size * SS
    tile = _sky(size, size, 2026, stars=60).resize((S, S), Image.LANCZOS)
    img = d.apply_mask(tile, d.round_rect_mask(S, S, (4 * SS, 4 * SS, S - 4 * SS, S - 4 * SS), 48 * SS))
    img = d.down(img, size, size)
    ring = PICTURES["circle.png"]().resize((236, 236), Image.LANCZOS)
    d.over_center(img, ring, size / 2, size / 2)
    for part, side in (("bubble.png", 190), ("ball1.png", 150)):
        d.over_center(img, PICTURES[part]().resize((side, side), Image.LANCZOS), size / 2, size / 2)
    number = d.text_layer("1", 84, cjk=False, stroke=6, stroke_color=(20, 20, 50))
    d.over_center(img, number, size / 2, size / 2 + 14)
    return img
