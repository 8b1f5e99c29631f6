# common.py -- small helpers shared by the picture builders: deterministic output and colour keys.

import hashlib
import subprocess
from pathlib import Path

from PIL import Image

MAGENTA = (255, 0, 255)


def save_png(picture, path):
    """Writes a PNG with no text or time chunks, so that a rebuild is byte-identical."""
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    picture.save(path, format="PNG", optimize=True)


def write_text(path, text):
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    data = text.encode("utf-8")
    if not path.exists() or path.read_bytes() != data:
        path.write_bytes(data)


def render_svg(svg_path, width=None, height=None):
    """Renders an SVG file with rsvg-convert and returns an RGBA picture."""
    command = ["rsvg-convert", "--format=png"]
    if width:
        command.append(f"--width={width}")
    if height:
        command.append(f"--height={height}")
    command.append(str(svg_path))
    out = subprocess.run(command, check=True, capture_output=True).stdout
    import io
    return Image.open(io.BytesIO(out)).convert("RGBA")


def render_svg_text(svg_text, width, height):
    command = ["rsvg-convert", "--format=png", f"--width={width}", f"--height={height}"]
    out = subprocess.run(command, check=True, capture_output=True, input=svg_text.encode("utf-8")).stdout
    import io
    return Image.open(io.BytesIO(out)).convert("RGBA")


def keyed(picture, threshold=110, keep_near_magenta_away=True):
    """Flattens an RGBA picture onto the magenta colour key.

    Pixels at least `threshold` opaque become fully opaque (their colour
    un-premultiplied); the rest become magenta. Opaque pixels too close to
    magenta are nudged away, so that only the key itself is transparent."""
    picture = picture.convert("RGBA")
    out = Image.new("RGB", picture.size, MAGENTA)
    src = picture.load()
    dst = out.load()
    w, h = picture.size
    for y in range(h):
        for x in range(w):
            r, g, b, a = src[x, y]
            if a >= threshold:
                if keep_near_magenta_away and r > 200 and b > 200 and g < 60:
                    g = 60
                dst[x, y] = (r, g, b)
    return out


def sha256_file(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def soft(picture):
    """An RGBA picture whose fully transparent pixels are magenta.

    The game draws these with their own alpha; should a colour key ever be
    set on them instead, the transparent parts are still the key colour."""
    picture = picture.convert("RGBA")
    out = picture.copy()
    src = picture.load()
    dst = out.load()
    w, h = picture.size
    for y in range(h):
        for x in range(w):
            r, g, b, a = src[x, y]
            if a == 0:
                dst[x, y] = MAGENTA + (0,)
            elif r > 200 and b > 200 and g < 60:
                dst[x, y] = (r, 60, b, a)
    return out
