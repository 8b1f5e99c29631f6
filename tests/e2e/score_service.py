# score_service.py -- the real snufflewick-scores for end-to-end tests: started on a free loopback port.
#
#     with ScoreService() as service:          # an empty SQLite store in a temporary folder
#         service.post("Ada", 9000, 12, "normal")
#         ini = "[settings]\r\nscore_server=%s\r\n" % service.url
#         ... the game ...
#         service.scores("all")                # [{"name", "score", "extra", "when"}, ...]
#         service.stop()                       # SIGTERM; its URL then answers nobody
#
# The service picks its own port (--listen 127.0.0.1:0) and names it on
# standard error, so parallel tests never race for one. Skip is raised when the
# service is not built.
import json
import os
import re
import shutil
import subprocess
import tempfile
import time
import urllib.request

from snuff_e2e import BINARY, Failure, Skip, end_process

SCORES_BINARY = os.environ.get("SNUFFLEWICK_SCORES_BINARY",
                               os.path.join(os.path.dirname(BINARY), "snufflewick-scores"))


class ScoreService:
    def __init__(self, binary=SCORES_BINARY, extra=()):
        if not os.access(binary, os.X_OK):
            raise Skip("the score service is not built: " + binary)
        self.folder = tempfile.mkdtemp(prefix="snufflewick-scores-")
        self.log_path = os.path.join(self.folder, "service.log")
        self._log = open(self.log_path, "w")
        self.process = subprocess.Popen(
            [binary, "--listen", "127.0.0.1:0", "--db", "sqlite:" + os.path.join(self.folder, "scores.sqlite"), "--trust-claims"]
            + list(extra),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self._log)
        self.url = "http://127.0.0.1:%d" % self._wait_for_port()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        shutil.rmtree(self.folder, ignore_errors=True)
        return False

    def log(self):
        with open(self.log_path) as f:
            return f.read()

    def _wait_for_port(self, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = re.search(r"listening on 127\.0\.0\.1:(\d+)", self.log())
            if found:
                return int(found.group(1))
            if self.process.poll() is not None:
                raise Failure("the score service ended (status %s):\n%s" % (self.process.returncode, self.log()))
            time.sleep(0.05)
        self.stop()
        raise Failure("the score service named no port within %d s:\n%s" % (timeout, self.log()))

    def stop(self):
        end_process(self.process, 15)
        self._log.close()

    def _ask(self, path, body=None):
        request = urllib.request.Request(self.url + path, data=None if body is None else json.dumps(body).encode(),
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as answer:
            return answer.status, json.loads(answer.read().decode())

    def post(self, name, score, stage, difficulty):
        status, ranks = self._ask("/v1/scores", {"name": name, "score": score, "stage": stage,
                                                 "difficulty": difficulty})
        if status != 201:
            raise Failure("posting %s: %s %r" % (name, status, ranks))
        return ranks

    def scores(self, period):
        status, answer = self._ask("/v1/scores?period=%s&limit=100" % period)
        if status != 200:
            raise Failure("reading the %s list: %s %r" % (period, status, answer))
        return answer["scores"]


NGINX = "/usr/sbin/nginx"
SITE = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                    "packaging", "scores", "nginx-site.conf")


def self_signed_certificate(folder, name="localhost"):
    """(certificate, key) made with openssl for name and 127.0.0.1, valid for two days."""
    certificate, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=" + name,
                    "-addext", "subjectAltName=DNS:%s,IP:127.0.0.1" % name, "-keyout", key, "-out", certificate],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return certificate, key


class Nginx:
    """Debian's nginx with the packaged site file in front of a service: TLS on a free loopback port, run from a
    folder of its own as an unprivileged user (nobody, when the tests run as root), never as a system service."""

    def __init__(self, upstream_port, certificate, key):
        if not os.access(NGINX, os.X_OK) or not shutil.which("openssl"):
            raise Skip("nginx or openssl is not installed")
        from snuff_e2e import free_server_port
        self.folder = tempfile.mkdtemp(prefix="snufflewick-nginx-")
        os.chmod(self.folder, 0o755)
        self.port = free_server_port()
        site = open(SITE).read()
        for line in ("    listen [::]:80;\n", "    listen [::]:443 ssl http2;\n"):
            site = site.replace(line, "")
        site = site.replace("listen 80;", "listen 127.0.0.1:%d;" % free_server_port())
        site = site.replace("listen 443 ssl http2;", "listen 127.0.0.1:%d ssl http2;" % self.port)
        site = site.replace("server_name scores.example.org;", "server_name localhost;")
        site = site.replace("/etc/letsencrypt/live/scores.example.org/fullchain.pem", certificate)
        site = site.replace("/etc/letsencrypt/live/scores.example.org/privkey.pem", key)
        site = site.replace("server 127.0.0.1:8737;", "server 127.0.0.1:%d;" % upstream_port)
        with open(os.path.join(self.folder, "site.conf"), "w") as f:
            f.write(site)
        temp = {name: os.path.join(self.folder, name) for name in ("body", "proxy", "fastcgi", "uwsgi", "scgi")}
        with open(os.path.join(self.folder, "nginx.conf"), "w") as f:
            f.write("worker_processes 1;\npid %s/nginx.pid;\nerror_log %s/error.log info;\ndaemon off;\n"
                    "events { worker_connections 256; }\nhttp {\n  access_log %s/access.log;\n"
                    "  client_body_temp_path %s;\n  proxy_temp_path %s;\n  fastcgi_temp_path %s;\n"
                    "  uwsgi_temp_path %s;\n  scgi_temp_path %s;\n  include %s/site.conf;\n}\n"
                    % ((self.folder,) * 3 + tuple(temp[name] for name in ("body", "proxy", "fastcgi", "uwsgi",
                                                                           "scgi")) + (self.folder,)))
        extra = {}
        if os.geteuid() == 0:
            import pwd
            account = pwd.getpwnam("nobody")
            for path in (self.folder, certificate, key):
                os.chown(path, account.pw_uid, account.pw_gid)
            extra = dict(user=account.pw_uid, group=account.pw_gid, extra_groups=[])
        self.process = subprocess.Popen([NGINX, "-p", self.folder, "-e", os.path.join(self.folder, "error.log"),
                                         "-c", os.path.join(self.folder, "nginx.conf")],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.STDOUT, **extra)
        self.url = "https://localhost:%d" % self.port
        deadline = time.time() + 30
        while time.time() < deadline:
            if self.process.poll() is not None:
                raise Failure("nginx ended (%s):\n%s" % (self.process.returncode, self.error_log()))
            try:
                import socket
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.05)
        raise Failure("nginx did not listen:\n" + self.error_log())

    def _read(self, name):
        try:
            with open(os.path.join(self.folder, name)) as f:
                return f.read()
        except OSError:
            return ""

    def error_log(self):
        return self._read("error.log")

    def access_log(self):
        return self._read("access.log")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        end_process(self.process, 10)
        shutil.rmtree(self.folder, ignore_errors=True)
        return False
