# lettering.py -- the game's title lettering: bouncy, outlined, gradient-filled letters.
#
# Used for the menu logo, the small logo of the stage summary and the splash.

import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

TITLE_FACE = "/usr/share/fonts/opentype/urw-base35/URWBookman-Demi.otf"


def vertical_gradient(size, top, bottom):
    w, h = size
    column = Image.new("RGBA", (1, h))
    for y in range(h):
        t = y / max(1, h - 1)
        column.putpixel((0, y), tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,))
    return column.resize((w, h))


def title(text, pixels, fill_top=(255, 236, 120), fill_bottom=(255, 150, 30), outline=(58, 16, 78),
          outline_px=None, bounce=0.06, tilt=5.0, shadow=(0, 0, 0, 110), scale=4):
    """Renders `text` as title lettering; returns an RGBA picture cropped to its ink."""
    big = pixels * scale
    font = ImageFont.truetype(TITLE_FACE, big)
    outline_px = outline_px or max(2, pixels // 9)
    stroke = outline_px * scale
    advances = [font.getlength(c) for c in text]
    width = int(sum(advances) + stroke * 4 + big)
    height = int(big * 1.9)
    ink = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    x = stroke * 2
    for i, c in enumerate(text):
        if c == " ":
            x += advances[i]
            continue
        # Each letter bobs on a gentle wave and leans a little, alternately.
        lift = math.sin(i * 1.3) * big * bounce
        lean = tilt * (1 if i % 2 else -1) * (0.6 + 0.4 * math.cos(i * 2.1))
        cell = Image.new("RGBA", (int(advances[i] + stroke * 4), height), (0, 0, 0, 0))
        d = ImageDraw.Draw(cell)
        origin = (stroke * 2, height * 0.18)
        d.text(origin, c, font=font, fill=outline + (255,), stroke_width=stroke, stroke_fill=outline + (255,))
        mask = Image.new("L", cell.size, 0)
        ImageDraw.Draw(mask).text(origin, c, font=font, fill=255)
        top, bottom = mask.getbbox()[1], mask.getbbox()[3]
        grad = Image.new("RGBA", cell.size, (0, 0, 0, 0))
        grad.paste(vertical_gradient((cell.size[0], bottom - top), fill_top, fill_bottom), (0, top))
        cell.paste(grad, (0, 0), mask)
        # a highlight along the upper part of each letter
        band = Image.new("L", cell.size, 0)
        ImageDraw.Draw(band).rectangle((0, top, cell.size[0], top + (bottom - top) * 0.32), fill=120)
        shine = ImageChops.multiply(mask.filter(ImageFilter.MinFilter(scale * 2 + 1)), band)
        gloss = Image.new("RGBA", cell.size, (255, 255, 240, 0))
        gloss.putalpha(shine)
        cell.alpha_composite(gloss)
        cell = cell.rotate(lean, resample=Image.BICUBIC, center=(cell.size[0] / 2, height / 2))
        ink.alpha_composite(cell, (int(x - stroke * 2), int(-lift)))
        x += advances[i]
    if shadow:
        alpha = ink.getchannel("A").filter(ImageFilter.GaussianBlur(scale * 2))
        under = Image.new("RGBA", ink.size, shadow[:3] + (0,))
        under.putalpha(alpha.point(lambda a: a * shadow[3] // 255))
        shifted = Image.new("RGBA", ink.size, (0, 0, 0, 0))
        shifted.alpha_composite(under, (scale * 3, scale * 4))
        shifted.alpha_composite(ink)
        ink = shifted
    ink = ink.crop(ink.getchannel("A").point(lambda a: 255 if a > 8 else 0).getbbox())
    small = ink.resize((max(1, ink.size[0] // scale), max(1, ink.size[1] // scale)), Image.LANCZOS)
    return small
