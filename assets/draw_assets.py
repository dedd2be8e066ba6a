#!/usr/bin/python3
"""Regenerate every picture in this folder for the Lumarin browser.

Run:  /usr/bin/python3 assets/draw_assets.py

Needs only Python 3 and Pillow (Debian: python3-pil).  The output is
deterministic: every run writes byte-identical files.  Everything is drawn
from scratch with Pillow primitives (no external artwork); shapes are drawn
at a multiple of the target size and scaled down with LANCZOS for smooth
anti-aliased edges.  Every picture and the window icon are drawn twice: at
their designed pixels, and at twice as many for screens of scale 2 or more
(NAME@2x.jpg, and lumarin@2x.png for the icon), from the same shapes.  At the
end the script checks every file it wrote and raises if anything is off.
"""

import io
import math
import os
import random
import struct

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))

# Look-up order for fonts; if none exists the pictures are drawn without
# font-based text (the "go" button then uses hand-drawn letters).
BOLD_FONTS = [
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
]
TITLE_FONTS = [
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf",
] + BOLD_FONTS

BUTTON_QUALITY = 90
SPLASH_TARGET_BYTES = 57550   # the quality closest to this size is used

LIGHT_BG = (238, 238, 238)


# --------------------------------------------------------------------------
# small helpers
# --------------------------------------------------------------------------

def find_font(candidates, size):
    for path in candidates:
        if os.path.isfile(path):
            return ImageFont.truetype(path, size)
    return None


def mix(c1, c2, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c1, c2))


def gradient_color(stops, t):
    """stops: list of (position 0..1, rgb) sorted by position."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, (t - p0) / (p1 - p0) if p1 > p0 else 0.0)
    return stops[-1][1]


def vgradient(w, h, stops):
    """RGB image w x h with a vertical colour gradient."""
    col = Image.new("RGB", (1, h))
    col.putdata([gradient_color(stops, y / max(1, h - 1)) for y in range(h)])
    return col.resize((w, h), Image.NEAREST)


def paste_gradient(canvas, bbox, stops, mask_shape):
    """Fill a shape (drawn by mask_shape(draw) on an L mask) with a
    vertical gradient spanning bbox's height."""
    w, h = canvas.size
    x0, y0, x1, y1 = [int(round(v)) for v in bbox]
    grad = Image.new("RGB", (w, h), stops[0][1])
    g = vgradient(w, max(1, y1 - y0), stops)
    grad.paste(g, (0, y0))
    grad.paste(vgradient(w, max(1, h - y1), [(0, stops[-1][1]), (1, stops[-1][1])]), (0, y1))
    mask = Image.new("L", (w, h), 0)
    mask_shape(ImageDraw.Draw(mask))
    canvas.paste(grad, (0, 0), mask)
    return mask


def soft_shadow(canvas, mask, offset, blur, color=(0, 0, 0), strength=0.45):
    """Darken canvas by a blurred, offset copy of mask."""
    sh = Image.new("L", canvas.size, 0)
    sh.paste(mask, (int(offset[0]), int(offset[1])))
    sh = sh.filter(ImageFilter.GaussianBlur(blur))
    sh = sh.point(lambda v: int(v * strength))
    canvas.paste(Image.new("RGB", canvas.size, color), (0, 0), sh)


def glossy_highlight(canvas, bbox, alpha=70):
    """Soft white highlight across the upper part of bbox."""
    x0, y0, x1, y1 = bbox
    w, h = x1 - x0, y1 - y0
    m = Image.new("L", canvas.size, 0)
    ImageDraw.Draw(m).ellipse((x0 + w * 0.16, y0 + h * 0.05,
                               x1 - w * 0.16, y0 + h * 0.52), fill=alpha)
    m = m.filter(ImageFilter.GaussianBlur(max(1, w * 0.03)))
    canvas.paste(Image.new("RGB", canvas.size, (255, 255, 255)), (0, 0), m)


def finish(img, size):
    return img.resize((size[0] * OUT, size[1] * OUT), Image.LANCZOS)


def jpeg_bytes(img, quality, subsampling=2):
    buf = io.BytesIO()
    img.save(buf, "JPEG", quality=quality, dpi=(96, 96), subsampling=subsampling,
             optimize=False, progressive=False)
    return buf.getvalue()


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# --------------------------------------------------------------------------
# buttons
# --------------------------------------------------------------------------

S = 4    # supersampling factor for the buttons, times OUT
OUT = 1  # pixels per designed pixel of the pictures being drawn

GREEN = [(0.0, (122, 214, 104)), (0.55, (52, 160, 58)), (1.0, (24, 112, 36))]
GREEN_RIM = (18, 86, 28)
WHITE = (255, 255, 255)


def green_disc(img, cx, cy, r, shadow=True):
    """Glossy green disc (coordinates already supersampled)."""
    bbox = (cx - r, cy - r, cx + r, cy + r)
    m = Image.new("L", img.size, 0)
    ImageDraw.Draw(m).ellipse(bbox, fill=255)
    if shadow:
        soft_shadow(img, m, (0, S * 1.5), S * 1.5, strength=0.35)
    paste_gradient(img, (bbox[0], bbox[1], bbox[2], bbox[3]), GREEN,
                   lambda d: d.ellipse(bbox, fill=255))
    ImageDraw.Draw(img).ellipse(bbox, outline=GREEN_RIM, width=int(S * 1.2))
    glossy_highlight(img, bbox, alpha=80)


def white_shape(img, draw_fn, shadow_alpha=0.35):
    """Draw a white shape with a small dark drop shadow beneath it."""
    m = Image.new("L", img.size, 0)
    draw_fn(ImageDraw.Draw(m), 255)
    soft_shadow(img, m, (0, S * 1), S * 0.8, color=(0, 40, 0), strength=shadow_alpha)
    img.paste(Image.new("RGB", img.size, WHITE), (0, 0), m)


def arrow_polygon(cx, cy, r, direction):
    """Left (-1) or right (+1) pointing arrow inside a circle of radius r."""
    d = direction
    pts = [
        (-0.60, 0.0),     # tip
        (-0.04, -0.50),   # head top
        (-0.04, -0.20),   # shaft top (at head)
        (0.58, -0.20),    # shaft top end
        (0.58, 0.20),     # shaft bottom end
        (-0.04, 0.20),
        (-0.04, 0.50),    # head bottom
    ]
    return [(cx - d * px * r, cy + py * r) for px, py in pts]


def draw_back_forward(size, direction):
    w, h = size
    img = Image.new("RGB", (w * S, h * S), LIGHT_BG)
    cx, cy, r = w * S / 2, (h / 2 - 0.8) * S, (min(w, h) / 2 - 3.2) * S
    green_disc(img, cx, cy, r)
    poly = arrow_polygon(cx, cy, r, direction)
    white_shape(img, lambda d, f: d.polygon(poly, fill=f))
    return finish(img, size)


def draw_stop():
    w, h = 66, 58
    img = Image.new("RGB", (w * S, h * S), LIGHT_BG)
    side = 48 * S
    x0 = (w * S - side) / 2
    y0 = (h * S - side) / 2 - S * 0.8
    bbox = (x0, y0, x0 + side, y0 + side)
    rad = 7 * S
    m = Image.new("L", img.size, 0)
    ImageDraw.Draw(m).rounded_rectangle(bbox, rad, fill=255)
    soft_shadow(img, m, (0, S * 1.5), S * 1.5, strength=0.35)
    paste_gradient(img, bbox, [(0.0, (250, 104, 92)), (0.55, (214, 36, 28)), (1.0, (160, 14, 10))],
                   lambda d: d.rounded_rectangle(bbox, rad, fill=255))
    ImageDraw.Draw(img).rounded_rectangle(bbox, rad, outline=(112, 10, 8), width=int(S * 1.2))
    glossy_highlight(img, bbox, alpha=70)
    cx, cy = x0 + side / 2, y0 + side / 2
    arm = side * 0.26
    lw = int(side * 0.15)

    def cross(d, f):
        for sx in (-1, 1):
            a = (cx - arm, cy - sx * arm)
            b = (cx + arm, cy + sx * arm)
            d.line([a, b], fill=f, width=lw)
            for p in (a, b):
                d.ellipse((p[0] - lw / 2, p[1] - lw / 2, p[0] + lw / 2, p[1] + lw / 2), fill=f)
    white_shape(img, cross, shadow_alpha=0.4)
    return finish(img, (w, h))


def draw_refresh():
    w, h = 76, 63
    img = Image.new("RGB", (w * S, h * S), (0, 0, 0))
    bbox = (2.5 * S, 2.5 * S, (w - 2.5) * S, (h - 2.5) * S)
    paste_gradient(img, bbox, GREEN, lambda d: d.ellipse(bbox, fill=255))
    ImageDraw.Draw(img).ellipse(bbox, outline=GREEN_RIM, width=int(S * 1.2))
    glossy_highlight(img, bbox, alpha=75)
    cx, cy = w * S / 2, h * S / 2
    r = 15.0 * S
    lw = 4.6 * S
    arcs = [(28.0, 152.0), (208.0, 332.0)]

    def arrows(d, f):
        for a0, a1 in arcs:
            # arc as a thick polyline with round caps at the start
            pts = []
            steps = 60
            for i in range(steps + 1):
                t = math.radians(a0 + (a1 - a0) * i / steps)
                pts.append((cx + r * math.cos(t), cy + r * math.sin(t)))
            d.line(pts, fill=f, width=int(lw), joint="curve")
            p = pts[0]
            d.ellipse((p[0] - lw / 2, p[1] - lw / 2, p[0] + lw / 2, p[1] + lw / 2), fill=f)
            # arrow head at the end, pointing along the clockwise tangent
            t = math.radians(a1)
            px, py = cx + r * math.cos(t), cy + r * math.sin(t)
            tx, ty = -math.sin(t), math.cos(t)
            nx, ny = math.cos(t), math.sin(t)
            hl, hw = 8.5 * S, 6.6 * S
            bx, by = px - tx * 1.5 * S, py - ty * 1.5 * S
            d.polygon([(px + tx * hl, py + ty * hl),
                       (bx + nx * hw, by + ny * hw),
                       (bx - nx * hw, by - ny * hw)], fill=f)
    white_shape(img, arrows, shadow_alpha=0.4)
    return finish(img, (w, h))


def draw_go_letters(d, f, cx, cy, size):
    """Fallback 'go' made of strokes (used only when no font exists)."""
    r = size * 0.27
    lw = size * 0.13
    gx, ox = cx - size * 0.32, cx + size * 0.32
    for x in (gx, ox):
        d.ellipse((x - r, cy - r, x + r, cy + r), outline=f, width=int(lw))
    d.rectangle((gx + r - lw, cy - r, gx + r, cy + r + size * 0.12), fill=f)
    d.arc((gx - r, cy + r * 0.2, gx + r, cy + r * 2.0), 0, 160, fill=f, width=int(lw))


def draw_go():
    w, h = 66, 59
    img = Image.new("RGB", (w * S, h * S), LIGHT_BG)
    cx, cy, r = w * S / 2, (h / 2 - 0.8) * S, (min(w, h) / 2 - 3.2) * S
    green_disc(img, cx, cy, r)
    font = find_font(BOLD_FONTS, int(27 * S))

    def text(d, f):
        if font is None:
            draw_go_letters(d, f, cx, cy, r * 1.2)
            return
        l, t, rr, b = d.textbbox((0, 0), "go", font=font)
        # centre on the x-height part so the descender hangs below
        xh = d.textbbox((0, 0), "o", font=font)
        tx = cx - (l + rr) / 2
        ty = cy - (xh[1] + xh[3]) / 2 - (b - xh[3]) * 0.35
        d.text((tx, ty), "go", font=font, fill=f)
    white_shape(img, text, shadow_alpha=0.4)
    return finish(img, (w, h))


def draw_video():
    w, h = 72, 71
    img = Image.new("RGB", (w * S, h * S), LIGHT_BG)
    bbox = (4 * S, 9 * S, (w - 4) * S, (h - 10) * S)
    rad = 13 * S
    m = Image.new("L", img.size, 0)
    ImageDraw.Draw(m).rounded_rectangle(bbox, rad, fill=255)
    soft_shadow(img, m, (0, S * 1.5), S * 1.5, strength=0.35)
    paste_gradient(img, bbox, [(0.0, (255, 150, 70)), (0.5, (240, 88, 34)), (1.0, (196, 48, 18))],
                   lambda d: d.rounded_rectangle(bbox, rad, fill=255))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle(bbox, rad, outline=(140, 36, 10), width=int(S * 1.2))
    # film-strip perforations along the top and bottom edges
    x0, y0, x1, y1 = bbox
    holes = 6
    hw, hh = 4.2 * S, 2.6 * S
    span = (x1 - x0) - 2 * rad
    for i in range(holes):
        hx = x0 + rad + span * (i + 0.5) / holes
        for hy in (y0 + 4.2 * S, y1 - 4.2 * S):
            d.rounded_rectangle((hx - hw / 2, hy - hh / 2, hx + hw / 2, hy + hh / 2),
                                0.9 * S, fill=(255, 214, 176))
    glossy_highlight(img, bbox, alpha=55)
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    tr = 12.5 * S
    tri = [(cx - tr * 0.5 + 1.2 * S, cy - tr * 0.866),
           (cx - tr * 0.5 + 1.2 * S, cy + tr * 0.866),
           (cx + tr + 1.2 * S, cy)]
    white_shape(img, lambda dd, f: dd.polygon(tri, fill=f), shadow_alpha=0.4)
    return finish(img, (w, h))


def person(d, cx, top, scale, fill):
    """Head-and-shoulders silhouette; top = top of the head."""
    hr = 6.0 * scale
    d.ellipse((cx - hr, top, cx + hr, top + 2 * hr), fill=fill)
    sw, sh = 11.5 * scale, 10.0 * scale
    sy = top + 2 * hr + 1.2 * scale          # top of the shoulders
    d.chord((cx - sw, sy, cx + sw, sy + 2 * sh), 180, 360, fill=fill)
    return sy + sh


def draw_social():
    w, h = 68, 62
    img = Image.new("RGB", (w * S, h * S), LIGHT_BG)
    bbox = (3 * S, 3 * S, (w - 3) * S, (h - 4) * S)
    rad = 11 * S
    m = Image.new("L", img.size, 0)
    ImageDraw.Draw(m).rounded_rectangle(bbox, rad, fill=255)
    soft_shadow(img, m, (0, S * 1.5), S * 1.5, strength=0.35)
    blue_mid = (44, 110, 214)
    paste_gradient(img, bbox, [(0.0, (96, 156, 246)), (0.5, blue_mid), (1.0, (24, 70, 168))],
                   lambda d: d.rounded_rectangle(bbox, rad, fill=255))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle(bbox, rad, outline=(16, 48, 120), width=int(S * 1.2))
    glossy_highlight(img, bbox, alpha=45)
    cx = w * S / 2
    # the two people at the back are slightly tinted; the front one is white
    # and separated from them by a thin blue gap
    back = Image.new("L", img.size, 0)
    bd = ImageDraw.Draw(back)
    for dx in (-12.5, 12.5):
        person(bd, cx + dx * S, 12.5 * S, 0.82 * S, 255)
    gap = Image.new("L", img.size, 0)
    person(ImageDraw.Draw(gap), cx, 17 * S, 1.0 * S, 255)
    gap = gap.filter(ImageFilter.MaxFilter(2 * int(1.2 * S) + 1))
    back.paste(0, (0, 0), gap)
    # keep the shoulders inside the rounded square
    clip = Image.new("L", img.size, 0)
    ImageDraw.Draw(clip).rounded_rectangle(
        (bbox[0] + 1.5 * S, bbox[1], bbox[2] - 1.5 * S, bbox[3] - 1.5 * S), rad, fill=255)
    front = Image.new("L", img.size, 0)
    person(ImageDraw.Draw(front), cx, 17 * S, 1.0 * S, 255)
    back = ImageChops.multiply(back, clip)
    front = ImageChops.multiply(front, clip)
    img.paste(Image.new("RGB", img.size, (206, 224, 252)), (0, 0), back)
    soft_shadow(img, front, (0, S * 1), S * 0.8, color=(0, 20, 60), strength=0.35)
    img.paste(Image.new("RGB", img.size, WHITE), (0, 0), front)
    return finish(img, (w, h))


def draw_home():
    w, h = 62, 62
    img = Image.new("RGB", (w * S, h * S), LIGHT_BG)
    d = ImageDraw.Draw(img)
    s = S
    # sky tile
    tile = (3 * s, 3 * s, (w - 3) * s, (h - 3) * s)
    rad = 10 * s
    m = Image.new("L", img.size, 0)
    ImageDraw.Draw(m).rounded_rectangle(tile, rad, fill=255)
    soft_shadow(img, m, (0, s * 1.5), s * 1.5, strength=0.30)
    paste_gradient(img, tile, [(0.0, (150, 206, 250)), (0.7, (214, 238, 255)), (1.0, (214, 238, 255))],
                   lambda dd: dd.rounded_rectangle(tile, rad, fill=255))
    # grass, clipped to the tile
    grass = Image.new("L", img.size, 0)
    ImageDraw.Draw(grass).ellipse((-6 * s, 47 * s, (w + 6) * s, 80 * s), fill=255)
    grass = ImageChops.multiply(grass, m)
    img.paste(Image.new("RGB", img.size, (98, 178, 70)), (0, 0), grass)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle(tile, rad, outline=(92, 128, 160), width=int(s * 1.0))
    line = (70, 46, 36)
    lw = int(1.1 * s)
    # chimney
    d.rectangle((39 * s, 13 * s, 44 * s, 25 * s), fill=(170, 80, 60), outline=line, width=lw)
    # walls
    d.rectangle((15 * s, 29 * s, 47 * s, 51 * s), fill=(250, 238, 210), outline=line, width=lw)
    # roof with overhang
    roof = [(9.5 * s, 31 * s), (31 * s, 11 * s), (52.5 * s, 31 * s)]
    d.polygon(roof, fill=(210, 58, 44))
    d.line(roof + [roof[0]], fill=line, width=lw, joint="curve")
    d.line([(12 * s, 29 * s), (31 * s, 13.5 * s), (50 * s, 29 * s)], fill=(236, 110, 90), width=int(0.8 * s))
    # door
    d.rectangle((27 * s, 37 * s, 35 * s, 51 * s), fill=(140, 84, 46), outline=line, width=lw)
    d.ellipse((32.4 * s, 43.6 * s, 34 * s, 45.2 * s), fill=(250, 214, 90))
    # windows
    for x in (18.5, 38):
        box = (x * s, 34.5 * s, (x + 6.5) * s, 41 * s)
        d.rectangle(box, fill=(120, 190, 240), outline=line, width=lw)
        mx, my = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
        d.line([(mx, box[1]), (mx, box[3])], fill=(255, 255, 255), width=int(0.8 * s))
        d.line([(box[0], my), (box[2], my)], fill=(255, 255, 255), width=int(0.8 * s))
    # door step
    d.rectangle((25.5 * s, 51 * s, 36.5 * s, 53 * s), fill=(160, 160, 160), outline=line, width=int(0.8 * s))
    return finish(img, (w, h))


# --------------------------------------------------------------------------
# splash picture
# --------------------------------------------------------------------------

def draw_splash(scale=1):
    W, H = 600, 480
    k = 2 * scale              # supersampling
    w, h = W * k, H * k
    rnd = random.Random(20240611)
    horizon = 318 * k

    sky = [(0.00, (6, 12, 36)), (0.20, (12, 22, 58)), (0.45, (34, 46, 104)),
           (0.68, (92, 74, 140)), (0.86, (220, 120, 110)), (1.00, (255, 186, 120))]
    img = Image.new("RGB", (w, h))
    img.paste(vgradient(w, horizon, sky), (0, 0))
    sea = [(0.0, (64, 70, 124)), (0.25, (34, 46, 96)), (1.0, (6, 14, 38))]
    img.paste(vgradient(w, h - horizon, sea), (0, horizon))

    d = ImageDraw.Draw(img)
    # stars, kept out of the top band where the program draws its banner
    for _ in range(170):
        x = rnd.uniform(0, w)
        y = rnd.uniform(82 * k, horizon * 0.62)
        if 380 * k < x < 560 * k and y > 120 * k:
            continue
        b = rnd.uniform(0.25, 1.0) * (1.0 - y / (horizon * 0.75))
        rr = rnd.choice((0.7, 0.9, 1.1, 1.5)) * k
        c = mix((40, 50, 100), (255, 250, 230), b)
        d.ellipse((x - rr, y - rr, x + rr, y + rr), fill=c)
    # a few faint ones high up at the far edges only
    for _ in range(16):
        x = rnd.choice((rnd.uniform(0, 12 * k), rnd.uniform(584 * k, w)))
        y = rnd.uniform(4 * k, 80 * k)
        rr = 0.8 * k
        d.ellipse((x - rr, y - rr, x + rr, y + rr), fill=(150, 150, 180))

    # setting sun with glow
    sun_x, sun_r = 190 * k, 46 * k
    glow = Image.new("L", (w, h), 0)
    gd = ImageDraw.Draw(glow)
    gd.ellipse((sun_x - 190 * k, horizon - 120 * k, sun_x + 190 * k, horizon + 60 * k), fill=120)
    glow = glow.filter(ImageFilter.GaussianBlur(60 * k))
    img.paste(Image.new("RGB", (w, h), (255, 200, 140)), (0, 0), glow)
    sun = Image.new("L", (w, h), 0)
    ImageDraw.Draw(sun).ellipse((sun_x - sun_r, horizon - sun_r, sun_x + sun_r, horizon + sun_r), fill=255)
    sun.paste(0, (0, horizon, w, h))
    sun = sun.filter(ImageFilter.GaussianBlur(1.2 * k))
    img.paste(vgradient(w, h, [(0.0, (255, 248, 210)), (horizon / h, (255, 196, 110)), (1.0, (255, 196, 110))]),
              (0, 0), sun)

    # faint sun rays fanning upward
    rays = Image.new("L", (w, h), 0)
    rd = ImageDraw.Draw(rays)
    for i in range(9):
        a = math.radians(-170 + i * 20 + 2)
        a2 = a + math.radians(6)
        L = 520 * k
        rd.polygon([(sun_x, horizon),
                    (sun_x + L * math.cos(a), horizon + L * math.sin(a)),
                    (sun_x + L * math.cos(a2), horizon + L * math.sin(a2))], fill=26)
    rays.paste(0, (0, horizon, w, h))
    fade = vgradient(w, h, [(0.0, (0, 0, 0)), (0.12, (0, 0, 0)), (0.45, (255, 255, 255)), (1.0, (255, 255, 255))]).convert("L")
    rays = ImageChops.multiply(rays, fade).filter(ImageFilter.GaussianBlur(6 * k))
    img.paste(Image.new("RGB", (w, h), (255, 220, 170)), (0, 0), rays)

    # distant hills on the horizon at the left
    d = ImageDraw.Draw(img)
    hill = [(0, horizon)]
    for i in range(0, 41):
        x = i * 8 * k
        y = horizon - (10 + 8 * math.sin(i * 0.55) + 5 * math.sin(i * 1.7)) * k * (1 - i / 44)
        hill.append((x, y))
    hill.append((40 * 8 * k, horizon))
    d.polygon(hill, fill=(70, 54, 96))

    # lighthouse headland on the right
    lx = 486 * k                       # tower axis
    base_y = 286 * k
    rocks = [(360 * k, horizon + 4 * k), (384 * k, 306 * k), (410 * k, 298 * k), (430 * k, 290 * k),
             (452 * k, 282 * k), (476 * k, 280 * k), (510 * k, 279 * k), (540 * k, 284 * k),
             (566 * k, 274 * k), (600 * k, 268 * k), (600 * k, horizon + 14 * k)]
    d.polygon(rocks, fill=(26, 24, 44))
    d.line(rocks[1:-1], fill=(80, 62, 92), width=2 * k)

    # light beams from the lantern (behind the tower)
    lamp_y = 156 * k
    beams = Image.new("L", (w, h), 0)
    bd = ImageDraw.Draw(beams)
    bd.polygon([(lx, lamp_y - 4 * k), (0, 96 * k), (0, 222 * k), (lx, lamp_y + 4 * k)], fill=70)
    bd.polygon([(lx, lamp_y - 4 * k), (w, 128 * k), (w, 178 * k), (lx, lamp_y + 4 * k)], fill=60)
    grad = Image.new("L", (w, 1))
    grad.putdata([int(255 * (0.25 + 0.75 * (1 - abs(x - lx) / lx) ** 1.6)) if x < lx else 255
                  for x in range(w)])
    beams = ImageChops.multiply(beams, grad.resize((w, h), Image.NEAREST))
    beams = beams.filter(ImageFilter.GaussianBlur(5 * k))
    img.paste(Image.new("RGB", (w, h), (255, 244, 190)), (0, 0), beams)

    # glow around the lantern (behind the tower)
    lg = Image.new("L", (w, h), 0)
    ImageDraw.Draw(lg).ellipse((lx - 46 * k, lamp_y - 40 * k, lx + 46 * k, lamp_y + 40 * k), fill=190)
    lg = lg.filter(ImageFilter.GaussianBlur(16 * k))
    img.paste(Image.new("RGB", (w, h), (255, 236, 160)), (0, 0), lg)

    d = ImageDraw.Draw(img)
    # tower: tapered, white with red bands, shaded on the right
    top_y = 182 * k
    bw, tw = 19 * k, 12 * k           # half widths at base and top
    def half_width(y):
        return bw + (tw - bw) * (base_y - y) / (base_y - top_y)
    tower = [(lx - bw, base_y), (lx - tw, top_y), (lx + tw, top_y), (lx + bw, base_y)]
    d.polygon(tower, fill=(240, 236, 232))
    bands = [(206, 222), (244, 262)]
    for y0, y1 in bands:
        y0, y1 = y0 * k, y1 * k
        d.polygon([(lx - half_width(y1), y1), (lx - half_width(y0), y0),
                   (lx + half_width(y0), y0), (lx + half_width(y1), y1)], fill=(200, 40, 40))
    shade = Image.new("L", (w, h), 0)
    ImageDraw.Draw(shade).polygon([(lx + 3 * k, base_y), (lx + 2 * k, top_y), (lx + tw, top_y), (lx + bw, base_y)], fill=110)
    img.paste(Image.new("RGB", (w, h), (40, 30, 70)), (0, 0), shade)
    d = ImageDraw.Draw(img)
    # door and windows
    d.rounded_rectangle((lx - 5 * k, base_y - 16 * k, lx + 5 * k, base_y), 4 * k, fill=(60, 40, 40))
    for wy in (234, 196):
        d.rectangle((lx - 3 * k, wy * k, lx + 3 * k, (wy + 7) * k), fill=(255, 214, 120))
    # gallery
    d.rectangle((lx - 20 * k, top_y - 6 * k, lx + 20 * k, top_y), fill=(40, 36, 52))
    for i in range(-18, 19, 4):
        d.line([(lx + i * k, top_y - 6 * k), (lx + i * k, top_y - 16 * k)], fill=(40, 36, 52), width=k)
    d.line([(lx - 20 * k, top_y - 16 * k), (lx + 20 * k, top_y - 16 * k)], fill=(40, 36, 52), width=2 * k)
    # lantern room
    d.rectangle((lx - 11 * k, lamp_y - 12 * k, lx + 11 * k, top_y - 6 * k), fill=(255, 246, 196))
    for i in (-11, -4, 4, 11):
        d.line([(lx + i * k, lamp_y - 12 * k), (lx + i * k, top_y - 6 * k)], fill=(60, 50, 60), width=int(1.5 * k))
    d.ellipse((lx - 5 * k, lamp_y - 5 * k, lx + 5 * k, lamp_y + 5 * k), fill=(255, 255, 240))
    # roof
    d.rectangle((lx - 14 * k, lamp_y - 15 * k, lx + 14 * k, lamp_y - 12 * k), fill=(150, 30, 36))
    d.chord((lx - 13 * k, lamp_y - 30 * k, lx + 13 * k, lamp_y - 1 * k), 180, 360, fill=(176, 36, 40))
    d.line([(lx, lamp_y - 16 * k), (lx, lamp_y - 23 * k)], fill=(176, 36, 40), width=2 * k)
    d.line([(lx, lamp_y - 22 * k), (lx, lamp_y - 30 * k)], fill=(40, 36, 52), width=k)
    d.ellipse((lx - 2 * k, lamp_y - 33 * k, lx + 2 * k, lamp_y - 29 * k), fill=(40, 36, 52))

    # reflections on the water: sun column and lighthouse column
    ref = Image.new("L", (w, h), 0)
    rfd = ImageDraw.Draw(ref)
    for cxr, spread, dens, amp in ((sun_x, 60 * k, 150, 230), (lx, 22 * k, 60, 150)):
        for _ in range(dens):
            y = horizon + 3 * k + (rnd.random() ** 1.4) * (h - horizon - 6 * k)
            t = (y - horizon) / (h - horizon)
            half = rnd.uniform(4, 22) * k * (1 + 1.6 * t)
            x = cxr + rnd.gauss(0, spread * (0.4 + 1.2 * t))
            a = int(amp * (1 - 0.75 * t) * rnd.uniform(0.4, 1.0))
            rfd.line([(x - half, y), (x + half, y)], fill=a, width=max(1, int(rnd.uniform(1, 2.5) * k)))
    ref = ref.filter(ImageFilter.GaussianBlur(0.8 * k))
    img.paste(vgradient(w, h, [(0.0, (255, 220, 150)), (horizon / h, (255, 210, 140)), (1.0, (230, 140, 90))]),
              (0, 0), ref)

    # gentle wave lines across the sea
    waves = Image.new("L", (w, h), 0)
    wd = ImageDraw.Draw(waves)
    for _ in range(260):
        y = horizon + 4 * k + (rnd.random() ** 1.25) * (h - horizon - 4 * k)
        t = (y - horizon) / (h - horizon)
        x = rnd.uniform(-20 * k, w)
        L = rnd.uniform(12, 50) * k * (0.5 + t)
        a = int(rnd.uniform(30, 80) * (0.6 + 0.4 * t))
        wd.arc((x, y - 3 * k * (0.5 + t), x + L, y + 3 * k * (0.5 + t)), 200, 340, fill=a, width=k)
    waves = waves.filter(ImageFilter.GaussianBlur(0.6 * k))
    img.paste(Image.new("RGB", (w, h), (150, 170, 220)), (0, 0), waves)

    # the name in the lower left, with a soft glow
    font = find_font(TITLE_FONTS, 60 * k)
    if font is not None:
        tx, ty = 34 * k, 384 * k
        tm = Image.new("L", (w, h), 0)
        ImageDraw.Draw(tm).text((tx, ty), "Lumarin", font=font, fill=255)
        glow = tm.filter(ImageFilter.MaxFilter(5)).filter(ImageFilter.GaussianBlur(9 * k))
        glow = glow.point(lambda v: int(v * 0.55))
        img.paste(Image.new("RGB", (w, h), (120, 190, 255)), (0, 0), glow)
        sh = Image.new("L", (w, h), 0)
        sh.paste(tm, (2 * k, 3 * k))
        sh = sh.filter(ImageFilter.GaussianBlur(2 * k)).point(lambda v: int(v * 0.7))
        img.paste(Image.new("RGB", (w, h), (0, 6, 20)), (0, 0), sh)
        img.paste(vgradient(w, h, [(0.0, (255, 255, 255)), (ty / h, (255, 255, 255)),
                                   ((ty + 70 * k) / h, (206, 232, 255)), (1.0, (206, 232, 255))]),
                  (0, 0), tm)
        # thin line under the name
        l, t, r, b = ImageDraw.Draw(tm).textbbox((tx, ty), "Lumarin", font=font)
        ImageDraw.Draw(img).line([(l + 2 * k, b + 12 * k), (r, b + 12 * k)], fill=(255, 200, 120), width=2 * k)

    return img.resize((W * scale, H * scale), Image.LANCZOS)


# --------------------------------------------------------------------------
# window icon (hand-written 16 x 16, 8-bit ICO)
# --------------------------------------------------------------------------

def draw_icon_rgba(scale=1):
    """A small globe: 15 px disc with a crisp pixel-aligned grid."""
    n = 16
    k = 8                                  # drawn at 8x, box-filtered down
    w = n * k
    img = Image.new("RGBA", (w, w), (0, 0, 0, 0))
    c, r = 8.5 * k, 7.5 * k                # disc covers pixels 1..15
    disc = Image.new("L", (w, w), 0)
    ImageDraw.Draw(disc).ellipse((c - r, c - r, c + r, c + r), fill=255)
    grad = vgradient(w, w, [(0.0, (60, 206, 214)), (0.45, (26, 132, 206)), (1.0, (16, 62, 160))])
    img.paste(grad.convert("RGBA"), (0, 0), disc)
    # grid lines, clipped to the disc
    grid = Image.new("L", (w, w), 0)
    g = ImageDraw.Draw(grid)
    g.ellipse((4 * k, 1 * k, 13 * k, 16 * k), outline=255, width=k)     # meridian ellipse
    g.rectangle((8 * k, 1 * k, 9 * k - 1, 16 * k), fill=255)             # central meridian
    g.rectangle((1 * k, 8 * k, 16 * k, 9 * k - 1), fill=255)             # equator
    g.rectangle((1 * k, 4 * k, 16 * k, 5 * k - 1), fill=255)             # northern parallel
    g.rectangle((1 * k, 12 * k, 16 * k, 13 * k - 1), fill=255)           # southern parallel
    grid = ImageChops.multiply(grid, disc)
    img.paste(Image.new("RGBA", (w, w), (206, 246, 255, 255)), (0, 0), grid)
    # dark rim so the edge reads on light and dark title bars
    rim = Image.new("L", (w, w), 0)
    ImageDraw.Draw(rim).ellipse((c - r, c - r, c + r, c + r), outline=255, width=k)
    img.paste(Image.new("RGBA", (w, w), (10, 42, 104, 255)), (0, 0), rim)
    # a small bright highlight at the upper left
    hl = Image.new("L", (w, w), 0)
    ImageDraw.Draw(hl).ellipse((3 * k, 2.6 * k, 6.4 * k, 5.4 * k), fill=150)
    img.paste(Image.new("RGBA", (w, w), (255, 255, 255, 255)), (0, 0), hl)
    return img.resize((n * scale, n * scale), Image.BOX)


def build_ico():
    im = draw_icon_rgba()
    px = list(im.getdata())
    opaque = [p[3] >= 128 for p in px]
    colours = sorted({p[:3] for p, o in zip(px, opaque) if o})
    if len(colours) > 255:
        raise RuntimeError("too many colours for the icon palette")
    palette = [(0, 0, 0)] + colours          # index 0 used for transparent pixels
    palette += [(0, 0, 0)] * (256 - len(palette))
    index = {c: i + 1 for i, c in enumerate(colours)}
    idx = [index[p[:3]] if o else 0 for p, o in zip(px, opaque)]

    n = 16
    xor = b"".join(bytes(idx[y * n:(y + 1) * n]) for y in range(n - 1, -1, -1))
    and_rows = []
    for y in range(n - 1, -1, -1):
        bits = 0
        for x in range(n):
            if not opaque[y * n + x]:
                bits |= 1 << (31 - x)
        and_rows.append(struct.pack(">I", bits))
    and_mask = b"".join(and_rows)
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 8, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    image = header + pal + xor + and_mask
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", n, n, 0, 0, 1, 8, len(image), 6 + 16)
    return icondir + entry + image


# --------------------------------------------------------------------------
# launcher icon (the same globe for desktops: scalable SVG and 32 to 256 px)
# --------------------------------------------------------------------------

# The 16 x 16 icon is hand-fitted to its pixel grid; desktops show the program at 32 to 256
# pixels, where that grid would be a blur.  This globe has its motif, centred, with thinner
# lines.  Lengths are in units of 1/16 of the icon's side, shared by the SVG and the PNGs.
LAUNCHER_SIZES = (32, 48, 64, 128, 256)
GLOBE_STOPS = [(0.0, (60, 206, 214)), (0.45, (26, 132, 206)), (1.0, (16, 62, 160))]
GLOBE_GRID = (206, 246, 255)
GLOBE_RIM = (10, 42, 104)
GLOBE_HIGHLIGHT_ALPHA = 150 / 255
GLOBE_C, GLOBE_R = 8.0, 7.25           # centre and radius of the disc
GLOBE_LINE = 0.6                       # grid line width
GLOBE_RIM_WIDTH = 0.5
_q = GLOBE_R / 7.5                     # the 16 px icon's offsets, scaled to this disc
GLOBE_MERIDIAN_RX = 4.5 * _q           # half width of the meridian ellipse
GLOBE_PARALLEL_DY = 4.0 * _q           # parallels above and below the equator
GLOBE_HIGHLIGHT = (GLOBE_C - 5.5 * _q, GLOBE_C - 5.9 * _q, GLOBE_C - 2.1 * _q, GLOBE_C - 3.1 * _q)


def rgb_hex(c):
    return "#%02x%02x%02x" % c


def launcher_svg():
    u = 16                             # SVG user units per icon unit: a 256 x 256 canvas
    c, r, lw = GLOBE_C * u, GLOBE_R * u, GLOBE_LINE * u
    rx, dy = GLOBE_MERIDIAN_RX * u, GLOBE_PARALLEL_DY * u
    x0, y0, x1, y1 = (v * u for v in GLOBE_HIGHLIGHT)
    f = lambda v: ("%.3f" % v).rstrip("0").rstrip(".")
    stops = "".join('<stop offset="%s" stop-color="%s"/>' % (f(t), rgb_hex(col)) for t, col in GLOBE_STOPS)
    grid = rgb_hex(GLOBE_GRID)
    lines = [(c - r, c, c + r, c), (c, c - r, c, c + r),
             (c - r, c - dy, c + r, c - dy), (c - r, c + dy, c + r, c + dy)]
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">\n'
        '  <title>Lumarin</title>\n'
        '  <defs>\n'
        '    <linearGradient id="sea" gradientUnits="userSpaceOnUse" x1="0" y1="%s" x2="0" y2="%s">%s</linearGradient>\n'
        '    <clipPath id="disc"><circle cx="%s" cy="%s" r="%s"/></clipPath>\n'
        '  </defs>\n'
        '  <circle cx="%s" cy="%s" r="%s" fill="url(#sea)"/>\n'
        '  <g clip-path="url(#disc)" fill="none" stroke="%s" stroke-width="%s">\n'
        '    <ellipse cx="%s" cy="%s" rx="%s" ry="%s"/>\n'
        '%s'
        '  </g>\n'
        '  <circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="%s"/>\n'
        '  <ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#ffffff" fill-opacity="%s"/>\n'
        '</svg>\n'
    ) % (f(c - r), f(c + r), stops,
         f(c), f(c), f(r),
         f(c), f(c), f(r),
         grid, f(lw),
         f(c), f(c), f(rx - lw / 2), f(r),
         "".join('    <line x1="%s" y1="%s" x2="%s" y2="%s"/>\n' % tuple(f(v) for v in l) for l in lines),
         f(c), f(c), f(r - GLOBE_RIM_WIDTH * u / 2), rgb_hex(GLOBE_RIM), f(GLOBE_RIM_WIDTH * u),
         f((x0 + x1) / 2), f((y0 + y1) / 2), f((x1 - x0) / 2), f((y1 - y0) / 2), f(GLOBE_HIGHLIGHT_ALPHA))


def draw_launcher_icon(n):
    """The SVG's shapes drawn with Pillow at 8x and box-filtered down to n x n."""
    k = 8
    w = n * k
    u = w / 16
    c, r, lw = GLOBE_C * u, GLOBE_R * u, GLOBE_LINE * u
    img = Image.new("RGBA", (w, w), (0, 0, 0, 0))
    disc = Image.new("L", (w, w), 0)
    ImageDraw.Draw(disc).ellipse((c - r, c - r, c + r, c + r), fill=255)
    grad = Image.new("RGB", (w, w), GLOBE_STOPS[0][1])
    grad.paste(vgradient(w, int(round(2 * r)), GLOBE_STOPS), (0, int(round(c - r))))
    img.paste(grad.convert("RGBA"), (0, 0), disc)
    grid = Image.new("L", (w, w), 0)
    g = ImageDraw.Draw(grid)
    rx, dy = GLOBE_MERIDIAN_RX * u, GLOBE_PARALLEL_DY * u
    g.ellipse((c - rx, c - r - lw / 2, c + rx, c + r + lw / 2), outline=255, width=int(round(lw)))
    for x0, y0, x1, y1 in ((c - lw / 2, 0, c + lw / 2, w), (0, c - lw / 2, w, c + lw / 2),
                           (0, c - dy - lw / 2, w, c - dy + lw / 2), (0, c + dy - lw / 2, w, c + dy + lw / 2)):
        g.rectangle((x0, y0, x1 - 1, y1 - 1), fill=255)
    grid = ImageChops.multiply(grid, disc)
    img.paste(Image.new("RGBA", (w, w), GLOBE_GRID + (255,)), (0, 0), grid)
    rim = Image.new("L", (w, w), 0)
    ImageDraw.Draw(rim).ellipse((c - r, c - r, c + r, c + r), outline=255, width=int(round(GLOBE_RIM_WIDTH * u)))
    img.paste(Image.new("RGBA", (w, w), GLOBE_RIM + (255,)), (0, 0), rim)
    hl = Image.new("L", (w, w), 0)
    ImageDraw.Draw(hl).ellipse(tuple(v * u for v in GLOBE_HIGHLIGHT), fill=int(round(GLOBE_HIGHLIGHT_ALPHA * 255)))
    img.paste(Image.new("RGBA", (w, w), (255, 255, 255, 255)), (0, 0), hl)
    return img.resize((n, n), Image.BOX)


def launcher_png_name(n):
    return "lumarin-%d.png" % n


def png_bytes(img):
    buf = io.BytesIO()
    img.save(buf, "PNG", optimize=True)
    return buf.getvalue()


# --------------------------------------------------------------------------
# checks
# --------------------------------------------------------------------------

def jpeg_info(data):
    """Walk the JPEG markers up to the scan; return a dict of facts."""
    if data[:2] != b"\xff\xd8":
        raise RuntimeError("not a JPEG")
    pos = 2
    info = {"markers": []}
    while pos < len(data):
        if data[pos] != 0xFF:
            raise RuntimeError("bad marker at %d" % pos)
        marker = data[pos + 1]
        if marker == 0xFF:
            pos += 1
            continue
        length = struct.unpack(">H", data[pos + 2:pos + 4])[0]
        seg = data[pos + 4:pos + 2 + length]
        info["markers"].append(marker)
        if marker == 0xE0 and seg[:5] == b"JFIF\0":
            info["jfif"] = (seg[5], seg[6])
            info["units"] = seg[7]
            info["density"] = struct.unpack(">HH", seg[8:12])
        elif 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            info["sof"] = marker
            info["precision"] = seg[0]
            info["height"], info["width"] = struct.unpack(">HH", seg[1:5])
            ncomp = seg[5]
            info["components"] = [(seg[6 + 3 * i], seg[7 + 3 * i] >> 4, seg[7 + 3 * i] & 15)
                                  for i in range(ncomp)]
        if marker == 0xDA:
            break
        pos += 2 + length
    return info


def check_jpeg(name, size, subsampled):
    path = os.path.join(HERE, name)
    with open(path, "rb") as f:
        data = f.read()
    info = jpeg_info(data)
    problems = []
    if info["markers"][0] != 0xE0 or info.get("jfif") != (1, 1):
        problems.append("JFIF 1.01 header missing")
    if info.get("units") != 1 or info.get("density") != (96, 96):
        problems.append("density is not 96x96 dpi")
    if info.get("sof") != 0xC0 or 0xC2 in info["markers"]:
        problems.append("not baseline")
    if info.get("precision") != 8:
        problems.append("not 8 bits per sample")
    if (info.get("width"), info.get("height")) != size:
        problems.append("size %r" % ((info.get("width"), info.get("height")),))
    comps = info.get("components", [])
    if [c[0] for c in comps] != [1, 2, 3]:
        problems.append("not 3 YCbCr components")
    elif subsampled and [c[1:] for c in comps] != [(2, 2), (1, 1), (1, 1)]:
        problems.append("not 4:2:0")
    with Image.open(path) as im:
        if im.format != "JPEG" or im.mode != "RGB" or im.size != size:
            problems.append("Pillow reads %s %s %r" % (im.format, im.mode, im.size))
    if problems:
        raise RuntimeError("%s: %s" % (name, "; ".join(problems)))
    return len(data)


def check_ico(name):
    path = os.path.join(HERE, name)
    with open(path, "rb") as f:
        data = f.read()
    if len(data) != 1406:
        raise RuntimeError("%s: %d bytes, expected 1406" % (name, len(data)))
    if struct.unpack("<HHH", data[:6]) != (0, 1, 1):
        raise RuntimeError("%s: bad ICONDIR" % name)
    w, h, cc, _, planes, bpp, nbytes, off = struct.unpack("<BBBBHHII", data[6:22])
    if (w, h, cc, planes, bpp, nbytes, off) != (16, 16, 0, 1, 8, 1384, 22):
        raise RuntimeError("%s: bad ICONDIRENTRY" % name)
    hdr = struct.unpack("<IiiHHIIiiII", data[22:62])
    if hdr[:6] != (40, 16, 32, 1, 8, 0):
        raise RuntimeError("%s: bad BITMAPINFOHEADER" % name)
    with Image.open(path) as im:
        im.load()
        if im.size != (16, 16):
            raise RuntimeError("%s: Pillow reads size %r" % (name, im.size))
    return len(data)


def check_launcher_icons():
    import xml.etree.ElementTree as ET
    root = ET.parse(os.path.join(HERE, "lumarin.svg")).getroot()
    if root.tag != "{http://www.w3.org/2000/svg}svg" or root.get("viewBox") != "0 0 256 256":
        raise RuntimeError("lumarin.svg: not a square SVG")
    for n in LAUNCHER_SIZES:
        name = launcher_png_name(n)
        with Image.open(os.path.join(HERE, name)) as im:
            if im.format != "PNG" or im.mode != "RGBA" or im.size != (n, n):
                raise RuntimeError("%s: Pillow reads %s %s %r" % (name, im.format, im.mode, im.size))
            if im.getpixel((0, 0))[3] != 0 or im.getpixel((n // 2, n // 2))[3] != 255:
                raise RuntimeError("%s: corners not clear or centre not opaque" % name)


# --------------------------------------------------------------------------

BUTTONS = [
    ("back.jpg", (58, 55), lambda: draw_back_forward((58, 55), -1)),
    ("forward.jpg", (57, 55), lambda: draw_back_forward((57, 55), +1)),
    ("stop.jpg", (66, 58), draw_stop),
    ("refresh.jpg", (76, 63), draw_refresh),
    ("go.jpg", (66, 59), draw_go),
    ("video.jpg", (72, 71), draw_video),
    ("social.jpg", (68, 62), draw_social),
    ("home.jpg", (62, 62), draw_home),
]


def twice(name):
    """The name of a picture's drawing at twice its pixels."""
    stem = os.path.splitext(name)[0]
    return stem + ("@2x.png" if name.endswith(".ico") else "@2x" + os.path.splitext(name)[1])


def draw_buttons(scale):
    global S, OUT
    S, OUT = 4 * scale, scale
    try:
        for name, size, fn in BUTTONS:
            img = fn()
            assert img.size == (size[0] * scale, size[1] * scale), name
            write(name if scale == 1 else twice(name), jpeg_bytes(img, BUTTON_QUALITY))
    finally:
        S, OUT = 4, 1


def main():
    write("lumarin.ico", build_ico())
    write(twice("lumarin.ico"), png_bytes(draw_icon_rgba(2)))
    write("lumarin.svg", launcher_svg().encode("ascii"))
    for n in LAUNCHER_SIZES:
        write(launcher_png_name(n), png_bytes(draw_launcher_icon(n)))
    draw_buttons(1)
    draw_buttons(2)
    splash = draw_splash()
    qualities = range(80, 98)
    encoded = [jpeg_bytes(splash, q) for q in qualities]
    best = min(range(len(encoded)), key=lambda i: abs(len(encoded[i]) - SPLASH_TARGET_BYTES))
    write("splash.jpg", encoded[best])
    write(twice("splash.jpg"), jpeg_bytes(draw_splash(2), qualities[best]))

    # verify everything just written
    check_ico("lumarin.ico")
    check_launcher_icons()
    with Image.open(os.path.join(HERE, twice("lumarin.ico"))) as im:
        if im.format != "PNG" or im.mode != "RGBA" or im.size != (32, 32):
            raise RuntimeError("%s: Pillow reads %s %s %r" % (twice("lumarin.ico"), im.format, im.mode, im.size))
    for name, size, _ in BUTTONS:
        check_jpeg(name, size, subsampled=True)
        check_jpeg(twice(name), (size[0] * 2, size[1] * 2), subsampled=True)
    check_jpeg(twice("splash.jpg"), (1200, 960), subsampled=True)
    n = check_jpeg("splash.jpg", (600, 480), subsampled=True)
    if abs(n - SPLASH_TARGET_BYTES) > SPLASH_TARGET_BYTES * 0.15:
        raise RuntimeError("splash.jpg is %d bytes, too far from %d" % (n, SPLASH_TARGET_BYTES))
    print("all assets written and checked")


if __name__ == "__main__":
    main()
