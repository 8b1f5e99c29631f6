# scores_harness.py -- starts snufflewick-scores and PostgreSQL clusters for the service tests, and talks HTTP to them.
#
# Everything runs on loopback in temporary folders and is stopped afterwards.
# PostgreSQL refuses to run as root: as root the cluster runs as "nobody" in
# a folder that account owns.
import http.client
import json
import os
import pwd
import random
import shutil
import signal
import socket
import subprocess
import tempfile
import time

PG_BIN = "/usr/lib/postgresql/15/bin"
SKIP = 77


class Skip(Exception):
    pass


class Failure(AssertionError):
    pass


def binary():
    path = os.environ.get("SNUFFLEWICK_SCORES_BINARY", "")
    if not path or not os.access(path, os.X_OK):
        raise Failure("SNUFFLEWICK_SCORES_BINARY does not name the built service: %r" % path)
    return path


def wait_until(condition, seconds, what):
    """Polls condition() until it is true; fails after `seconds` naming what was awaited."""
    deadline = time.monotonic() + seconds
    pause = 0.005
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out after %.0f s waiting for %s" % (seconds, what))
        time.sleep(pause)
        pause = min(pause * 2, 0.1)


# Ports for servers that cannot be told to take any free port themselves. They
# are drawn below Linux's ephemeral range (32768 and up), which the kernel hands
# out to every outgoing connection: a port found free there is soon some
# client's, as a busy test run opens thousands of connections.
_SERVER_PORTS = random.Random(os.getpid() * 7919 + time.monotonic_ns())


def free_port():
    """A loopback port nobody listens on now, from 20000 to 32000."""
    while True:
        port = _SERVER_PORTS.randint(20000, 32000)
        with socket.socket() as probe:
            try:
                probe.bind(("127.0.0.1", port))
            except OSError:
                continue
            return port


def check(condition, message):
    if not condition:
        raise Failure(message)


class Service:
    """One snufflewick-scores process on a free loopback port."""

    def __init__(self, db, rate_limit=0, threads=None, workdir=None, extra=(), trust_claims=True):
        self.owns_workdir = workdir is None  # a folder of its own goes when the service has stopped
        self.workdir = workdir or tempfile.mkdtemp(prefix="snuff-scores-")
        self.db = db
        self.log_path = os.path.join(self.workdir, "service-%d.log" % time.monotonic_ns())
        args = [binary(), "--listen", "127.0.0.1:0", "--db", db, "--rate-limit", str(rate_limit)]
        if threads:
            args += ["--threads", str(threads)]
        if trust_claims:  # most tests are about the store, and post claims
            args += ["--trust-claims"]
        args += list(extra)
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
                                        cwd=self.workdir)
        self.port = wait_until(self._bound_port, 30, "the service to listen (log %s)" % self.log_path)

    def _bound_port(self):
        if self.process.poll() is not None:
            raise Failure("the service ended with status %d:\n%s" % (self.process.returncode, self.log_text()))
        for line in self.log_text().splitlines():
            if "listening on 127.0.0.1:" in line:
                return int(line.split("listening on 127.0.0.1:")[1].split(",")[0])
        return None

    def log_text(self):
        with open(self.log_path, "rb") as log:
            return log.read().decode("utf-8", "replace")

    def connection(self, timeout=10):
        return http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)

    def request(self, method, path, body=None, headers=None, timeout=10):
        """(status, parsed JSON body or None, headers) of one request on a fresh connection."""
        connection = self.connection(timeout)
        try:
            headers = dict(headers or {})
            if isinstance(body, (dict, list)):
                body = json.dumps(body)
                headers.setdefault("Content-Type", "application/json")
            if isinstance(body, str):
                body = body.encode("utf-8")
            connection.request(method, path, body=body, headers=headers)
            response = connection.getresponse()
            data = response.read()
            parsed = json.loads(data) if data else None
            return response.status, parsed, dict(response.getheaders())
        finally:
            connection.close()

    def post(self, name, score, stage=1, difficulty="normal"):
        """(status, body) of a post taken on trust; a 201's body as the ranks alone."""
        status, body, _ = self.request("POST", "/v1/scores",
                                       {"name": name, "score": score, "stage": stage, "difficulty": difficulty})
        if status == 201:
            check(set(body) == {"rank_all", "rank_day", "score", "stage", "difficulty", "id"}
                  and body["score"] == score and body["stage"] == stage and body["difficulty"] == difficulty,
                  "a stored post answers its ranks, score, stage, difficulty and id: %r" % body)
            body = {"rank_all": body["rank_all"], "rank_day": body["rank_day"]}
        return status, body

    def scores(self, period="all", limit=100):
        status, body, _ = self.request("GET", "/v1/scores?period=%s&limit=%d" % (period, limit))
        check(status == 200, "GET /v1/scores?period=%s gave %d: %r" % (period, status, body))
        return body["scores"]

    def stop(self, sig=signal.SIGTERM, seconds=30):
        if self.process.poll() is None:
            self.process.send_signal(sig)
        try:
            self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise Failure("the service did not end within %d s of signal %d" % (seconds, sig))
        self.log.close()
        if self.owns_workdir:
            shutil.rmtree(self.workdir, ignore_errors=True)
        return self.process.returncode

    def kill(self):
        return self.stop(signal.SIGKILL)


class PostgresCluster:
    """A PostgreSQL 15 cluster of its own, on a free loopback port, as an unprivileged user."""

    def __init__(self):
        if not os.access(os.path.join(PG_BIN, "initdb"), os.X_OK):
            raise Skip("PostgreSQL 15 is not installed (%s)" % PG_BIN)
        self.root = tempfile.mkdtemp(prefix="snuff-pg-")
        os.chmod(self.root, 0o755)
        self.data = os.path.join(self.root, "data")
        self.log_path = os.path.join(self.root, "postgres.log")
        self.account = None
        if os.geteuid() == 0:
            self.account = pwd.getpwnam("nobody")
            os.chown(self.root, self.account.pw_uid, self.account.pw_gid)
        self.port = free_port()
        self._run(["initdb", "-D", self.data, "-U", "snuff", "--auth=trust", "-E", "UTF8", "--no-sync",
                   "--locale=C"])
        self.start(tries=5)
        self.url = "postgresql://snuff@127.0.0.1:%d/postgres" % self.port

    def _run(self, args, check_status=True, return_status=False, **kwargs):
        command = [os.path.join(PG_BIN, args[0])] + args[1:]
        extra = {}
        if self.account:
            extra = dict(user=self.account.pw_uid, group=self.account.pw_gid, extra_groups=[])
        result = subprocess.run(command, cwd=self.root, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, **extra, **kwargs)
        if check_status and result.returncode != 0:
            raise Failure("%s failed (%d):\n%s" % (args[0], result.returncode,
                                                   result.stdout.decode("utf-8", "replace")))
        if return_status:
            return result.returncode, result.stdout.decode("utf-8", "replace")
        return result.stdout.decode("utf-8", "replace")

    def start(self, tries=1):
        """Starts the server. On the first start (tries > 1) a port some other
        program took meanwhile is given up for another; a restart keeps its port,
        which the services already use."""
        for attempt in range(tries):
            options = "-c listen_addresses=127.0.0.1 -c port=%d -c unix_socket_directories=%s " \
                      "-c max_connections=300" % (self.port, self.root)
            output = self._run(["pg_ctl", "-D", self.data, "-l", self.log_path, "-o", options, "-w", "-t", "60",
                                "start"], check_status=False, return_status=True)
            if output[0] == 0:
                return
            log = self.log_text()
            if "could not bind" not in log or attempt == tries - 1:
                raise Failure("pg_ctl start failed (%d):\n%s\n%s" % (output[0], output[1], log[-2000:]))
            self.port = free_port()

    def log_text(self):
        try:
            with open(self.log_path, "rb") as log:
                return log.read().decode("utf-8", "replace")
        except OSError:
            return ""

    def stop(self):
        self._run(["pg_ctl", "-D", self.data, "-m", "fast", "-w", "-t", "60", "stop"], check_status=False)

    def psql(self, sql):
        return subprocess.run([os.path.join(PG_BIN, "psql"), "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1",
                               "-h", "127.0.0.1", "-p", str(self.port), "-U", "snuff", "-d", "postgres"],
                              input=sql.encode("utf-8"), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              check=True).stdout.decode("utf-8")

    def close(self):
        self.stop()
        shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Store:
    """A fresh, empty store of one kind: its --db URL and a way to run SQL on it directly."""

    def __init__(self, kind):
        self.kind = kind
        self.cluster = None
        self.dir = tempfile.mkdtemp(prefix="snuff-store-")
        if kind == "sqlite":
            self.path = os.path.join(self.dir, "scores.sqlite")
            self.url = "sqlite:" + self.path
        else:
            self.cluster = PostgresCluster()
            self.url = self.cluster.url

    def sql(self, script):
        """Runs SQL on the store (tables as the service made them); the output of the last query."""
        if self.cluster:
            return self.cluster.psql(script)
        import sqlite3
        database = sqlite3.connect(self.path, timeout=30)
        try:
            database.executescript("BEGIN;" + script + ";COMMIT;")
            return ""
        finally:
            database.close()

    def query(self, sql):
        if self.cluster:
            return [tuple(line.split("|")) for line in self.cluster.psql(sql).splitlines() if line]
        import sqlite3
        database = sqlite3.connect(self.path, timeout=30)
        try:
            return [tuple(str(value) for value in row) for row in database.execute(sql)]
        finally:
            database.close()

    def close(self):
        if self.cluster:
            self.cluster.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def rebuild_tallies(now_ms):
    """SQL that rebuilds the tallies behind the ranks from the scores table, as of now_ms: for
    fixtures and seeds written straight into the store."""
    cutoff = now_ms - 24 * 3600 * 1000
    levels = [("score", ""), ("score / 256", ""), ("score / 65536", "")]
    sql = ["DELETE FROM tally_all", "DELETE FROM tally_day", "DELETE FROM meta"]
    for level, (slot, _) in enumerate(levels):
        sql.append("INSERT INTO tally_all (level, slot, n) SELECT %d, %s, count(*) FROM scores GROUP BY %s"
                   % (level, slot, slot))
        sql.append("INSERT INTO tally_day (level, slot, n) SELECT %d, %s, count(*) FROM scores "
                   "WHERE posted_at >= %d GROUP BY %s" % (level, slot, cutoff, slot))
    sql.append("INSERT INTO meta (key, value) VALUES ('day_expired_until', %d)" % cutoff)
    return ";\n".join(sql)
