# bitmap_text.py -- draws text with the game's own font pictures and glyph tables, as the game does.
#
# Used by the preview tool to judge how texts read on the backgrounds.

import re
from pathlib import Path

from PIL import Image


class BitmapFont:
    def __init__(self, repo, height):
        repo = Path(repo)
        self.picture = Image.open(repo / f"data/arial{height}b.png").convert("RGBA")
        source = (repo / f"gfx/glyphs_{height}.cpp").read_text()
        self.glyphs = {}
        x = 0
        for cp, w in re.findall(r"\{0x([0-9A-F]+), (\d+)\}", source):
            self.glyphs[int(cp, 16)] = (x, int(w))
            x += int(w)
        self.height = height

    def measure(self, text):
        return sum(self.glyphs[ord(c)][1] for c in text if ord(c) in self.glyphs)

    def draw(self, target, x, y, text, colour=(255, 255, 255)):
        tinted = Image.new("RGBA", self.picture.size, colour + (0,))
        tinted.putalpha(self.picture.getchannel("A"))
        for c in text:
            if ord(c) not in self.glyphs:
                continue
            gx, w = self.glyphs[ord(c)]
            glyph = tinted.crop((gx, 0, gx + w, self.height))
            target.alpha_composite(glyph, (x, y)) if target.mode == "RGBA" else target.paste(glyph, (x, y), glyph)
            x += w

    def draw_centred(self, target, cx, y, text, colour=(255, 255, 255)):
        self.draw(target, cx - (self.measure(text) >> 1), y, text, colour)
