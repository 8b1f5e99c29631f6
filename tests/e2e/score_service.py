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
    def __init__(self, binary=SCORES_BINARY):
        if not os.access(binary, os.X_OK):
            raise Skip("the score service is not built: " + binary)
        self.folder = tempfile.mkdtemp(prefix="snufflewick-scores-")
        self.log_path = os.path.join(self.folder, "service.log")
        self._log = open(self.log_path, "w")
        self.process = subprocess.Popen(
            [binary, "--listen", "127.0.0.1:0", "--db", "sqlite:" + os.path.join(self.folder, "scores.sqlite")],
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
