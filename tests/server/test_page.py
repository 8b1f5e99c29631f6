# test_page.py -- the service's public page: both lists as HTML, escaped, cached, and as a browser shows it.
import html.parser
import os
import shutil
import subprocess
import tempfile

from scores_harness import Service, Skip, Store, check

CHROMIUM = "/usr/bin/chromium"
# Names a player might type to break a page, each within the 20 characters a name may have.
HOSTILE = ["<script>alert(1)", "<img src=x>", "</td></tr></table>", "a&b \"q\" 'r' &lt"]


class NameCells(html.parser.HTMLParser):
    """The text of every td.name, and every tag seen, of a page."""

    def __init__(self):
        super().__init__()
        self.names, self.tags, self._in_name = [], [], False

    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        self._in_name = tag == "td" and ("class", "name") in attrs
        if self._in_name:
            self.names.append("")

    def handle_endtag(self, tag):
        if tag == "td":
            self._in_name = False

    def handle_data(self, data):
        if self._in_name:
            self.names[-1] += data


def raw_get(service, path):
    connection = service.connection()
    try:
        connection.request("GET", path)
        response = connection.getresponse()
        return response.status, dict(response.getheaders()), response.read().decode("utf-8")
    finally:
        connection.close()


def seeded_service(store):
    service = Service(store.url)
    for index, name in enumerate(HOSTILE + ["Ada"]):
        status, _ = service.post(name, 1000 - index * 100, stage=index + 1, difficulty="easy" if index % 2 else "normal")
        check(status == 201, "post %r" % name)
    return service


def test_page_of_both_lists_escaped_and_cached():
    with Store("sqlite") as store:
        service = seeded_service(store)
        try:
            status, headers, page = raw_get(service, "/")
            check(status == 200 and headers["Content-Type"] == "text/html; charset=utf-8", "%d %r" % (status, headers))
            check("script-src" not in headers.get("Content-Security-Policy", "x") and
                  "default-src 'none'" in headers.get("Content-Security-Policy", ""), "no script may run: %r" % headers)
            cells = NameCells()
            cells.feed(page)
            check(cells.names == (HOSTILE + ["Ada"]) * 2, "both lists, names as text: %r" % cells.names)
            check("script" not in cells.tags and "img" not in cells.tags, "no name became markup: %r" % cells.tags)
            for heading in ("Top 100 Scores in the last 24 Hours", "Top 100 Scores of all Time"):
                check(heading in page, "heading %r" % heading)
            check("<td>1</td><td>Normal</td>" in page and "<td>2</td><td>Easy</td>" in page, "stage and difficulty")
            # The same page while nothing changes; a new score or a hidden one changes it.
            check(raw_get(service, "/")[2] == page, "sent again unchanged")
            service.post("Late", 5)
            later = raw_get(service, "/")[2]
            check(later != page and "Late" in later, "a new score is on the page at once")
            subprocess.run([os.environ["SNUFFLEWICK_SCORES_BINARY"], "admin", "--db", store.url, "hide", "6"],
                           check=True, stdout=subprocess.DEVNULL)
            check("Late" not in raw_get(service, "/")[2], "a hidden score leaves the page at once")
            check(raw_get(service, "/?x")[0] == 200 and raw_get(service, "/index.html")[0] == 404, "other paths")
        finally:
            service.stop()


def chromium(*args):
    profile = tempfile.mkdtemp(prefix="snuff-chromium-")
    try:
        return subprocess.run([CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                               "--user-data-dir=" + profile] + list(args),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def test_page_in_chromium():
    if not os.access(CHROMIUM, os.X_OK):
        raise Skip("chromium is not installed")
    with Store("sqlite") as store:
        service = seeded_service(store)
        try:
            url = "http://127.0.0.1:%d/" % service.port
            dom = chromium("--dump-dom", url).stdout.decode("utf-8")
            cells = NameCells()
            cells.feed(dom)
            check(cells.names[:len(HOSTILE)] == HOSTILE, "the browser shows each name as its text: %r" % cells.names)
            check("script" not in cells.tags and "img" not in cells.tags, "and made no element of one")
            shot = os.path.join(os.environ.get("SNUFFLEWICK_TEST_OUTPUT", tempfile.gettempdir()),
                                "score-page-%d.png" % os.getpid())
            chromium("--window-size=1400,640", "--screenshot=" + shot, url)
            print("screenshot:", shot)
            from PIL import Image
            picture = Image.open(shot).convert("RGB")
            # The title's orange, the tunnel-brown panels and the parchment rows are all there.
            colours = picture.getcolors(1 << 20)
            def share(test):
                return sum(n for n, c in colours if test(c)) / (picture.width * picture.height)
            check(share(lambda c: c[0] > 230 and 150 < c[1] < 200 and c[2] < 80) > 0.002, "the orange title")
            check(share(lambda c: c == (0x3c, 0x23, 0x11)) > 0.05, "the dark panels")
            check(share(lambda c: c in ((0xe9, 0xd3, 0xa6), (0xf3, 0xe2, 0xbd))) > 0.05, "the parchment rows")
        finally:
            service.stop()
