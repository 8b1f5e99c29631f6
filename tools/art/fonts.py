# fonts.py -- renders the three bitmap-font pictures and writes their C++ glyph tables.
#
# Each picture is one row of white glyphs whose shape lives in the alpha
# channel; glyph i starts where glyphs 0..i-1 end. The glyph widths are the
# typeface's advances rounded up, except for a few rows that the game's layout
# depends on (see FIXED_WIDTHS in assets/art/fonts.txt).

from PIL import Image, ImageFont, ImageDraw

import common

MAIN_FACE = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"
FALLBACK_FACE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
# A noncharacter: every face draws its "missing glyph" box for it.
MISSING = 0xFFFF


def read_font_settings(path):
    """Parses fonts.txt: 'size' lines, 'range' lines and 'width' lines."""
    sizes, ranges, fixed = {}, [], {}
    for raw in open(path, encoding="utf-8"):
        line = raw.split("#", 1)[0].split()
        if not line:
            continue
        if line[0] == "size":      # size <height> <pixel size> <baseline> <fallback pixel size>
            sizes[int(line[1])] = tuple(int(v) for v in line[2:5])
        elif line[0] == "range":   # range <first hex> <last hex>
            ranges.append((int(line[1], 16), int(line[2], 16)))
        elif line[0] == "width":   # width <hex> <w18> <w24> <w32>
            fixed[int(line[1], 16)] = dict(zip((18, 24, 32), (int(v) for v in line[2:5])))
        else:
            raise SystemExit("fonts.txt: unknown line: " + raw)
    return sizes, ranges, fixed


def glyph_mask(font, cp):
    return bytes(font.getmask(chr(cp)))


class Face:
    """One typeface at one pixel size, with a test for whether it has a glyph."""

    def __init__(self, path, pixels):
        self.font = ImageFont.truetype(path, pixels, layout_engine=ImageFont.Layout.BASIC)
        probe = ImageFont.truetype(path, 40, layout_engine=ImageFont.Layout.BASIC)
        self.probe = probe
        self.missing = (glyph_mask(probe, MISSING), probe.getlength(chr(MISSING)))

    def has(self, cp):
        if cp == MISSING:
            return True
        here = (glyph_mask(self.probe, cp), self.probe.getlength(chr(cp)))
        return here != self.missing and self.probe.getlength(chr(cp)) > 0


def choose_code_points(ranges, main, fallback):
    """Every code point of the ranges that one of the two faces can draw."""
    chosen = []
    for first, last in ranges:
        for cp in range(first, last + 1):
            if main.has(cp) or fallback.has(cp):
                chosen.append(cp)
    return sorted(set(chosen))


def fit_in_cell(face, cp, height, baseline):
    """The font and downward shift that keep a tall glyph (an accented capital) inside the cell.

    The glyph first drops into whatever room it leaves below; what still sticks
    out at the top is taken off by drawing that one glyph a size or two smaller."""
    font = face.font
    _, top, _, bottom = font.getbbox(chr(cp), anchor="ls")
    over = -(baseline + top)
    if over <= 0:
        return font, 0
    drop = max(0, min(over, height - (baseline + bottom)))
    size = font.size
    while baseline + drop + top < 0 and size > font.size - 3:
        size -= 1
        font = ImageFont.truetype(font.path, size, layout_engine=ImageFont.Layout.BASIC)
        _, top, _, bottom = font.getbbox(chr(cp), anchor="ls")
        drop = max(0, min(-(baseline + top), height - (baseline + bottom)))
    return font, drop


def render_font(height, params, code_points, fixed):
    pixels, baseline, fallback_pixels = params
    main = Face(MAIN_FACE, pixels)
    fallback = Face(FALLBACK_FACE, fallback_pixels)
    cells = []
    for cp in code_points:
        face = main if main.has(cp) else fallback
        advance = face.font.getlength(chr(cp))
        width = max(1, -int(-advance // 1))  # ceil, never 0
        if cp in fixed:
            width = fixed[cp][height]
        shift = (width - advance) / 2 if cp in fixed else 0
        cells.append((cp, width, face, round(shift)))
    total = sum(c[1] for c in cells)
    # SDL 1.2 keeps a surface's row length in 16 bits: a 32-bit picture must stay
    # under 16384 pixels wide, which also keeps the 16-bit glyph offsets valid.
    assert total * 4 < 65536, f"the {height}-pixel glyph row is {total} pixels, too wide to load"
    alpha = Image.new("L", (total, height), 0)
    draw = ImageDraw.Draw(alpha)
    x = 0
    for cp, width, face, shift in cells:
        assert 0 < width < 256
        font, drop = fit_in_cell(face, cp, height, baseline)
        cell = Image.new("L", (width, height), 0)
        ImageDraw.Draw(cell).text((shift, baseline + drop), chr(cp), fill=255, font=font, anchor="ls")
        alpha.paste(cell, (x, 0))
        x += width
    del draw
    picture = Image.new("RGBA", (total, height), (255, 255, 255, 0))
    picture.putalpha(alpha)
    return picture, [(cp, w) for cp, w, _, _ in cells]


def table_source(height, rows):
    lines = [
        f"// glyphs_{height}.cpp -- glyph widths of arial{height}b.png, in picture order.",
        "// Written by tools/art/build_pictures.sh together with the picture; do not edit by hand.",
        '#include "gfx/glyph_tables.h"',
        "",
        "namespace {",
        "constexpr GlyphEntry kGlyphs[] = {",
    ]
    for i in range(0, len(rows), 6):
        chunk = rows[i:i + 6]
        lines.append("    " + " ".join(f"{{0x{cp:04X}, {w}}}," for cp, w in chunk))
    lines += [
        "};",
        "}  // namespace",
        "",
        f"const GlyphTable kGlyphTable{height} = {{kGlyphs, static_cast<int>(sizeof(kGlyphs) / sizeof(kGlyphs[0]))}};",
        "",
    ]
    return "\n".join(lines)


def build(repo):
    sizes, ranges, fixed = read_font_settings(repo / "assets/art/fonts.txt")
    probe_main = Face(MAIN_FACE, 18)
    probe_fallback = Face(FALLBACK_FACE, 18)
    code_points = choose_code_points(ranges, probe_main, probe_fallback)
    for height, params in sorted(sizes.items()):
        picture, rows = render_font(height, params, code_points, fixed)
        common.save_png(picture, repo / f"data/arial{height}b.png")
        common.write_text(repo / f"gfx/glyphs_{height}.cpp", table_source(height, rows))
    return len(code_points)
