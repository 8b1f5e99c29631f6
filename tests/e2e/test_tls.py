# test_tls.py -- the game and a browser reach the score service over https, through nginx as it is deployed.
import base64
import hashlib
import os
import re
import shutil
import subprocess
import tempfile

import screens
from score_service import Nginx, ScoreService, self_signed_certificate
from snuff_e2e import Game, Skip, check, region_differs
from test_online import MESSAGE_BOX, PROMPT_BOX, SILENT, _rows, _to_high_scores, _to_name_entry

CHROMIUM = "/usr/bin/chromium"


class Deployment:
    """The service behind the packaged nginx site, with a certificate of its own making."""

    def __enter__(self):
        self.folder = tempfile.mkdtemp(prefix="snufflewick-tls-")
        os.chmod(self.folder, 0o755)
        self.service = ScoreService(extra=["--trusted-proxy", "127.0.0.1"])
        try:
            self.certificate, key = self_signed_certificate(self.folder)
            self.nginx = Nginx(int(self.service.url.rsplit(":", 1)[1]), self.certificate, key)
        except BaseException:
            self.service.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.nginx.__exit__(*exc)
        self.service.__exit__(*exc)
        shutil.rmtree(self.folder, ignore_errors=True)
        return False


def spki_hash(certificate):
    """The certificate's public key hash, as Chromium takes it to trust that one key."""
    key = subprocess.run(["openssl", "x509", "-in", certificate, "-noout", "-pubkey"], stdout=subprocess.PIPE,
                         check=True).stdout
    der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "der"], input=key, stdout=subprocess.PIPE,
                         check=True).stdout
    return base64.b64encode(hashlib.sha256(der).digest()).decode()


def test_a_high_score_posted_over_https_reaches_the_page():
    if not os.access(CHROMIUM, os.X_OK):
        raise Skip("chromium is not installed")
    with Deployment() as site:
        site.service.post("Ada", 9000000, 12, "normal")
        ini = (SILENT + "score_server=%s\r\nscore_ca_file=%s\r\n" % (site.nginx.url, site.certificate)
               + "[high scores]\r\nname0=Old\r\nscore0=1\r\n")
        with Game("tls-post", ini=ini) as game:
            entry = _to_name_entry(game)
            game.key("shift+t", "l", "s")
            game.key("Return")
            game.wait_for("asked", lambda s: region_differs(s, entry, PROMPT_BOX) > 100,
                          what="the question whether to post")
            game.key("y")
            game.wait_for("table", screens.high_scores_shown, what="the local table after posting")
            game.key("space")
            game.wait_for("last-24-hours", lambda s: _rows(s) == [True, True] + [False] * 6,
                          what="the posted score beside the seeded one, read over https")
            game.key("Escape")
            game.wait_for("menu", screens.menu_shown, what="the menu")
            game.key("Escape")
            check(game.wait_exit() == 0, "exit status %s:\n%s%s" % (game.returncode, game.stdout, game.stderr))
        names = [row["name"] for row in site.service.scores("all")]
        check(names == ["Ada", "Tls"], "the service's list: %r" % names)
        access = site.nginx.access_log()
        check(re.search(r'"POST /v1/scores HTTP/[\d.]+" 201', access) and
              re.search(r'"GET /v1/scores\?period=day&limit=100 HTTP/[\d.]+" 200', access), "through nginx:\n" + access)
        # The service believed the proxy about the client (here the game on loopback), and nobody else.
        check(" 127.0.0.1 POST /v1/scores 201 " in site.service.log(), site.service.log())
        profile = tempfile.mkdtemp(prefix="snuff-chromium-")
        try:
            page = subprocess.run([CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + profile,
                                   "--ignore-certificate-errors-spki-list=" + spki_hash(site.certificate),
                                   "--dump-dom", site.nginx.url + "/"],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120).stdout.decode()
        finally:
            shutil.rmtree(profile, ignore_errors=True)
        check('<td class="name">Tls</td>' in page and "Top 100 Scores of all Time" in page,
              "the page over https shows the game's post:\n" + page[:2000])


def test_without_the_certificate_authority_the_game_refuses_the_service():
    with Deployment() as site:
        site.service.post("Ada", 9000000, 12, "normal")
        with Game("tls-untrusted", ini=SILENT + "score_server=%s\r\n" % site.nginx.url) as game:
            local = _to_high_scores(game)
            game.key("space")
            game.wait_for("message", lambda s: region_differs(s, local, MESSAGE_BOX) > 200 and not any(_rows(s)[:3]),
                          what="the message that the scores could not be downloaded")
            game.key("Escape")
            game.wait_for("menu", screens.menu_shown, what="the menu")
            game.key("Escape")
            check(game.wait_exit() == 0, "exit status %s:\n%s%s" % (game.returncode, game.stdout, game.stderr))
        check("/v1/scores" not in site.nginx.access_log(), "no request got past the handshake:\n"
              + site.nginx.access_log())
        check("GET /v1/scores" not in site.service.log(), "and nothing reached the service")
