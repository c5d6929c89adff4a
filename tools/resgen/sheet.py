"""Contact sheet: every picture with its name and size, on one page."""
from PIL import Image, ImageDraw, ImageFont

from . import draw as d

CELL_W, CELL_H, COLS = 170, 160, 10
BOX_W, BOX_H = 156, 116


def _checker(w, h):
    img = Image.new("RGBA", (w, h), (84, 92, 118, 255))
    dr = ImageDraw.Draw(img)
    for y in range(0, h, 8):
        for x in range(0, w, 8):
            if (x // 8 + y // 8) % 2:
                dr.rectangle((x, y, x + 7, y + 7), fill=(104, 112, 140, 255))
    return img


def make(pictures, path):
    """pictures: list of (name, image)."""
    rows = (len(pictures) + COLS - 1) // COLS
    head = 44
    sheet = Image.new("RGBA", (COLS * CELL_W, head + rows * CELL_H), (12, 18, 44, 255))
    dr = ImageDraw.Draw(sheet)
    title = ImageFont.truetype(d.CJK_FONT, 22)
    small = ImageFont.truetype(d.CJK_FONT, 12)
    dr.text((12, 10), "Vonaro resources: %d pictures" % len(pictures), font=title, fill=(255, 220, 150, 255))
    for i, (name, img) in enumerate(pictures):
        x0 = (i % COLS) * CELL_W + (CELL_W - BOX_W) // 2
        y0 = head + (i // COLS) * CELL_H + 6
        sheet.paste(_checker(BOX_W, BOX_H), (x0, y0))
        k = min(BOX_W / img.width, BOX_H / img.height, 1.0)
        shown = img if k >= 1.0 else img.resize((max(1, int(img.width * k)), max(1, int(img.height * k))), Image.LANCZOS)
        sheet.alpha_composite(shown, (x0 + (BOX_W - shown.width) // 2, y0 + (BOX_H - shown.height) // 2))
        dr.text((x0 + BOX_W / 2, y0 + BOX_H + 10), name, font=small, fill=(230, 236, 255, 255), anchor="mm")
        dr.text((x0 + BOX_W / 2, y0 + BOX_H + 25), "%d × %d" % img.size, font=small, fill=(150, 170, 220, 255), anchor="mm")
    sheet.convert("RGB").save(path, optimize=True)
