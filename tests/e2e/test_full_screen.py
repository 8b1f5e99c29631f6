# test_full_screen.py -- the full screen on desktops larger than the game, under openbox and on a bare X server.
#
# In full screen the 800 x 600 picture is scaled to the desktop with its
# aspect kept: 1.28 times on a 1024 x 768 desktop, 1.8 times on 1920 x 1080
# with black bars left and right. Each case looks for distinctive parts of the
# menu background near the picture's four corners at their scaled places on
# the X screen, checks the bars are black, clicks "Tutorial" where it is drawn
# on the screen and waits for the play screen there.
from PIL import Image, ImageChops, ImageFilter, ImageStat

import screens
from screens import HEAD_AT, MAIN_MENU_ROWS
from snuff_e2e import MAGENTA, Game, check, data_picture

SETTINGS = "[settings]\r\ndisable_sound=1\r\nfullscreen=%d\r\n"

# (name, desktop, openbox runs, how full screen is reached)
CASES = [
    ("openbox_1024x768_from_settings", "1024x768", True, "settings"),
    ("openbox_1920x1080_by_tab", "1920x1080", True, "Tab"),
    ("bare_x_1920x1080_from_settings", "1920x1080", False, "settings"),
    ("bare_x_1024x768_by_tab", "1024x768", False, "Tab"),
]

# Parts of menuback.png near its corners that look like nothing else there: a
# picture enlarged and cut, shifted or missing shows other things at these places.
CORNER_BOXES = {"cloud": (40, 30, 150, 70), "sun": (640, 20, 100, 100), "larva hole": (90, 520, 120, 80),
                "tunnel end": (660, 520, 140, 80)}
# Scaled twice (by the game, then back here), a part that is in place differs
# from its picture by under 8 on average; one that is not, by over 20.
MEAN_TOLERANCE = 12
BAR_MAX_LEVEL = 10  # black, give or take what a scaler leaves at the edge


def fitted(width, height):
    """Where the 800 x 600 picture lands on a width x height screen when
    scaled with its aspect and centred: (left, top, width, height)."""
    scale = min(width / 800, height / 600)
    w, h = round(800 * scale), round(600 * scale)
    return (width - w) // 2, (height - h) // 2, w, h


def game_view(screen, rect):
    """The screen's rectangle rect scaled back to the game's 800 x 600."""
    left, top, width, height = rect
    return screen.crop((left, top, left + width, top + height)).resize((800, 600), Image.BOX)


def mean_difference(view, name, at=(0, 0), box=None):
    """How much the view differs, on average over the picture's opaque pixels,
    from picture name (or its part box) with its corner at at. Pixels within two
    of a transparent or colour-key one are left out: scaling blurs edges."""
    picture = data_picture(name)
    left, top, width, height = box or (0, 0) + picture.size
    part = picture.crop((left, top, left + width, top + height))
    rgb = part.convert("RGB")
    opaque = part.getchannel("A").point(lambda a: 255 if a == 255 else 0)
    not_key = ImageChops.difference(rgb, Image.new("RGB", rgb.size, MAGENTA)).convert("L").point(
        lambda d: 255 if d else 0)
    mask = ImageChops.multiply(opaque, not_key).filter(ImageFilter.MinFilter(5))
    seen = view.crop((at[0] + left, at[1] + top, at[0] + left + width, at[1] + top + height))
    return ImageStat.Stat(ImageChops.difference(seen, rgb).convert("L"), mask).mean[0]


def whole_picture(view):
    return all(mean_difference(view, "menuback.png", box=box) < MEAN_TOLERANCE for box in CORNER_BOXES.values())


def bars_black(screen, rect):
    """The screen outside the picture's rectangle is black (nothing to check
    where the picture fills the screen)."""
    left, top, width, height = rect
    outside = [(0, 0, left, screen.height), (left + width, 0, screen.width, screen.height),
               (left, 0, left + width, top), (left, top + height, left + width, screen.height)]
    return all(max(high for _, high in screen.crop(box).getextrema()) <= BAR_MAX_LEVEL
               for box in outside if box[2] > box[0] and box[3] > box[1])


def menu_up(screen, rect):
    view = game_view(screen, rect)
    return bars_black(screen, rect) and whole_picture(view) and screens.menu_shown(view)


def play_up(screen, rect):
    view = game_view(screen, rect)
    return bars_black(screen, rect) and mean_difference(view, "nubby.png", at=HEAD_AT) < MEAN_TOLERANCE


def _run_case(name, desktop, openbox, way):
    width, height = (int(n) for n in desktop.split("x"))
    rect = fitted(width, height)
    scale = rect[2] / 800
    with Game("full-screen-" + name, ini=SETTINGS % (way == "settings"), screen=desktop + "x24",
              window_manager=openbox, whole_screen=True) as game:
        game.wait_window()
        if way == "Tab":
            game.key("Tab")
        game.wait_for("splash", lambda s: bars_black(s, rect) and whole_picture(game_view(s, rect)),
                      what="the whole splash picture scaled to %dx%d at (%d, %d)" % (rect[2:] + rect[:2]))
        game.key("space")
        game.wait_for("menu", lambda s: menu_up(s, rect), what="the whole menu picture")
        x = rect[0] + round(400 * scale)
        y = rect[1] + round(MAIN_MENU_ROWS["Tutorial"] * scale)
        game.click(x, y, "tutorial", lambda s: play_up(s, rect), on_screen=True,
                   what="the tutorial after a click at (%d, %d), where Tutorial is drawn" % (x, y))
        game.close_window()
        check(game.wait_exit() == 0, "exit status %s:\n%s%s" % (game.returncode, game.stdout, game.stderr))
        settings = dict(dict(game.ini_sections())["settings"])
        check(settings.get("fullscreen") == "1", "the stored full screen: %r" % settings)


def _case(name, desktop, openbox, way):
    def test():
        _run_case(name, desktop, openbox, way)
    return test


for _name, _desktop, _openbox, _way in CASES:
    globals()["test_" + _name] = _case(_name, _desktop, _openbox, _way)
