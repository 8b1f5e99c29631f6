# build.py -- runs every picture builder, then writes the manifest of source and output hashes.
#
# The manifest (assets/art/MANIFEST.sha256, "hash  path" lines) lets the test
# suite notice a source that changed without data/ being rebuilt.

import shutil
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parent))

import common  # noqa: E402
import fonts  # noqa: E402
import heads  # noqa: E402
import icons  # noqa: E402
import scenes  # noqa: E402
import screens  # noqa: E402
import sprites  # noqa: E402

REPO = Path(__file__).resolve().parents[2]
MANIFEST = REPO / "assets/art/MANIFEST.sha256"


def source_files():
    files = [p for p in (REPO / "assets/art").rglob("*") if p.is_file() and p != MANIFEST]
    files += [p for p in (REPO / "tools/art").rglob("*") if p.is_file() and "__pycache__" not in p.parts]
    return sorted(files)


def output_files():
    files = list((REPO / "data").glob("*.png")) + list((REPO / "data/scenes").glob("*.png"))
    files += list((REPO / "packaging/icons").rglob("*.png")) + [REPO / "packaging/icons/snufflewick.svg"]
    files += [REPO / "data/sdl.txt"] + [REPO / f"gfx/glyphs_{h}.cpp" for h in (18, 24, 32)]
    return sorted(files)


def write_manifest():
    lines = ["# Hashes of the picture sources and of what tools/art/build_pictures.sh made from them."]
    for section, files in (("source", source_files()), ("output", output_files())):
        for path in files:
            lines.append(f"{section} {common.sha256_file(path)}  {path.relative_to(REPO).as_posix()}")
    common.write_text(MANIFEST, "\n".join(lines) + "\n")


def main():
    for tool in ("rsvg-convert",):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing: apt-get install librsvg2-bin")
    fonts.build(REPO)
    sprites.build(REPO)
    heads.build(REPO)
    scenes.build(REPO)
    screens.build(REPO)
    icons.build(REPO)
    write_manifest()


if __name__ == "__main__":
    main()
