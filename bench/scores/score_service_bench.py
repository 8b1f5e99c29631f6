#!/usr/bin/python3
# score_service_bench.py -- snufflewick-scores under load on loopback, beside a redis-server sorted set.
#
# For each table size (10^3, 10^5, 10^7 stored scores, seeded in one
# transaction) the service is started on a fresh SQLite store and loaded with
# wrk: the all-time top 100, the last 24 hours' top 100 and posts, at 1, 16 and
# 256 connections. A redis-server of its own (temporary folder, loopback,
# in memory) holds the same number of members in a sorted set and is loaded by
# redis-benchmark with ZREVRANGE 0 99 WITHSCORES and ZADD at the same
# connection counts; a second one, flushing every write to its append-only
# file before it answers (as our posts are flushed), shows what a durable ZADD
# costs on the same disk. Prints one table and the targets. Never run as a test.
#
#   bench/scores/score_service_bench.py [--binary build/snufflewick-scores] [--sizes 1000,100000,10000000]
#                                       [--seconds 5] [--db sqlite|postgresql]
import argparse
import os
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "server"))
import scores_harness  # noqa: E402

CONNECTIONS = (1, 16, 256)
DAY_MS = 24 * 3600 * 1000
# The seeded scores are posted over the last two days: half of them lie in the
# day's list, the hardest case for it (a day of five million posts at 10^7).
SPREAD_MS = 2 * DAY_MS


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def seed_sqlite(path, count):
    """All rows, the indexes and the tallies in one transaction."""
    now_ms = int(time.time() * 1000)
    database = sqlite3.connect(path, isolation_level=None)
    database.execute("PRAGMA synchronous = OFF")
    database.executescript(
        "BEGIN; DROP INDEX scores_best; DROP INDEX scores_hour_best; DROP INDEX scores_recent;"
        "INSERT INTO scores (name, score, stage, difficulty, posted_at, hour) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %d), "
        "t(i, at) AS (SELECT i, %d - %d + (i * %d) / %d FROM n) "
        "SELECT 'Seed ' || i, abs(random()) %% 100000 + 1, abs(random()) %% 50 + 1, "
        "CASE i %% 2 WHEN 0 THEN 'easy' ELSE 'normal' END, at, at / 3600000 FROM t;"
        "CREATE INDEX scores_best ON scores (score DESC, id);"
        "CREATE INDEX scores_hour_best ON scores (hour, score DESC, id);"
        "CREATE INDEX scores_recent ON scores (posted_at, score);%s; COMMIT; ANALYZE;"
        % (count, now_ms, SPREAD_MS, SPREAD_MS, count, scores_harness.rebuild_tallies(now_ms)))
    database.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    database.close()


def seed_postgresql(cluster, count):
    now_ms = int(time.time() * 1000)
    cluster.psql(
        "DROP INDEX scores_best; DROP INDEX scores_hour_best; DROP INDEX scores_recent;"
        "INSERT INTO scores (name, score, stage, difficulty, posted_at, hour) "
        "SELECT 'Seed ' || i, (random() * 99999)::bigint + 1, (random() * 49)::int + 1, "
        "CASE i %% 2 WHEN 0 THEN 'easy' ELSE 'normal' END, at, at / 3600000 "
        "FROM (SELECT i, %d - %d + (i::bigint * %d) / %d AS at FROM generate_series(1, %d) i) t;"
        "CREATE INDEX scores_best ON scores (score DESC, id);"
        "CREATE INDEX scores_hour_best ON scores (hour, score DESC, id);"
        "CREATE INDEX scores_recent ON scores (posted_at, score);%s; VACUUM ANALYZE;"
        % (now_ms, SPREAD_MS, SPREAD_MS, count, count, scores_harness.rebuild_tallies(now_ms)))


def wrk(port, path, script, connections, seconds):
    threads = min(connections, 4)
    env = dict(os.environ, SCORES_BENCH_DIR=HERE)
    result = subprocess.run(["wrk", "-t%d" % threads, "-c%d" % connections, "-d%ds" % seconds, "--timeout", "10s",
                             "-s", os.path.join(HERE, script), "http://127.0.0.1:%d%s" % (port, path)],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, check=True)
    for line in result.stdout.decode().splitlines():
        if line.startswith("RESULT "):
            requests, duration_us, p50_us, p99_us, bad = (int(x) for x in line.split()[1:])
            return {"rate": requests / (duration_us / 1e6), "p50": p50_us / 1000.0, "p99": p99_us / 1000.0,
                    "errors": bad}
    raise RuntimeError("wrk gave no result:\n" + result.stdout.decode())


class Redis:
    def __init__(self, durable=False):
        self.dir = tempfile.mkdtemp(prefix="snuff-redis-")
        self.port = free_port()
        # durable: every write flushed to its append-only file before the reply, as our posts are.
        persistence = ["--appendonly", "yes", "--appendfsync", "always"] if durable else ["--appendonly", "no"]
        self.process = subprocess.Popen(["redis-server", "--port", str(self.port), "--bind", "127.0.0.1",
                                         "--dir", self.dir, "--save", ""] + persistence,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        scores_harness.wait_until(self._answers, 30, "redis-server to answer")

    def cli(self, *args, **kwargs):
        return subprocess.run(["redis-cli", "-p", str(self.port)] + list(args), stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, **kwargs)

    def _answers(self):
        return self.process.poll() is None and self.cli("PING").stdout.strip() == b"PONG"

    def seed(self, count):
        self.cli("DEL", "scores")
        import random

        def commands():
            for start in range(0, count, 1000):
                args = [b"ZADD", b"scores"]
                for i in range(start, min(start + 1000, count)):
                    args += [str(random.randint(1, 100000)).encode(), b"Seed %d" % i]
                yield b"*%d\r\n" % len(args) + b"".join(b"$%d\r\n%s\r\n" % (len(a), a) for a in args)
        pipe = subprocess.Popen(["redis-cli", "-p", str(self.port), "--pipe"], stdin=subprocess.PIPE,
                                stdout=subprocess.DEVNULL)
        for command in commands():
            pipe.stdin.write(command)
        pipe.stdin.close()
        pipe.wait()

    def bench(self, command, connections, seconds):
        # About `seconds` of work: a short probe first, then the measured run.
        def run(requests):
            output = subprocess.run(["redis-benchmark", "-p", str(self.port), "-c", str(connections), "-n",
                                     str(requests), "-r", "10000000", "--csv"] + command,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True).stdout.decode()
            fields = [f.strip('"') for f in output.strip().splitlines()[-1].split(",")]
            return {"rate": float(fields[1]), "p50": float(fields[4]), "p99": float(fields[6]), "errors": 0}
        probe = run(2000)
        return run(max(2000, int(probe["rate"] * seconds)))

    def close(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(30)
        shutil.rmtree(self.dir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description="snufflewick-scores under load, beside redis-server")
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "snufflewick-scores"))
    parser.add_argument("--sizes", default="1000,100000,10000000")
    parser.add_argument("--seconds", type=int, default=5)
    parser.add_argument("--db", choices=("sqlite", "postgresql"), default="sqlite")
    options = parser.parse_args()
    os.environ["SNUFFLEWICK_SCORES_BINARY"] = os.path.abspath(options.binary)
    sizes = [int(size) for size in options.sizes.split(",")]
    rows = []
    redis = Redis()
    durable_redis = Redis(durable=True)
    cluster = scores_harness.PostgresCluster() if options.db == "postgresql" else None
    try:
        for size in sizes:
            workdir = tempfile.mkdtemp(prefix="snuff-bench-")
            if cluster:
                cluster.psql("DROP TABLE IF EXISTS scores, tally_all, tally_day, meta")
                url = cluster.url
            else:
                url = "sqlite:" + os.path.join(workdir, "scores.sqlite")
            started = time.monotonic()
            scores_harness.Service(url, workdir=workdir).stop()  # creates the schema
            if cluster:
                seed_postgresql(cluster, size)
            else:
                seed_sqlite(url[7:], size)
            redis.seed(size)
            print("seeded %d scores in %.1f s" % (size, time.monotonic() - started), file=sys.stderr)
            service = scores_harness.Service(url, workdir=workdir)
            try:
                # One post first: the scores that aged out since the seed leave the day's tally.
                service.post("Warm-up", 1)
                for connections in CONNECTIONS:
                    for label, path, script in (("top 100, all time", "/v1/scores?period=all&limit=100", "get.lua"),
                                                ("top 100, last 24 h", "/v1/scores?period=day&limit=100", "get.lua"),
                                                ("post", "/v1/scores", "post.lua")):
                        result = wrk(service.port, path, script, connections, options.seconds)
                        rows.append((size, label, connections, "service", result))
                        print(size, label, connections, result, file=sys.stderr)
                    for label, command in (("ZREVRANGE 0 99", ["ZREVRANGE", "scores", "0", "99", "WITHSCORES"]),
                                           ("ZADD", ["ZADD", "scores", "__rand_int__", "m:__rand_int__"])):
                        result = redis.bench(command, connections, options.seconds)
                        rows.append((size, label, connections, "redis", result))
                        print(size, label, connections, result, file=sys.stderr)
                    result = durable_redis.bench(["ZADD", "scores", "__rand_int__", "m:__rand_int__"], connections,
                                                 options.seconds)
                    rows.append((size, "ZADD, appendfsync always", connections, "redis", result))
                    print(size, "ZADD durable", connections, result, file=sys.stderr)
            finally:
                service.stop()
                shutil.rmtree(workdir, ignore_errors=True)
    finally:
        redis.close()
        durable_redis.close()
        if cluster:
            cluster.close()
    report(rows, options.db)


def report(rows, db):
    print("| scores | operation | conns | what | requests/s | p50 ms | p99 ms | errors |")
    print("|---:|---|---:|---|---:|---:|---:|---:|")
    for size, label, connections, what, r in rows:
        print("| %d | %s | %d | %s | %.0f | %.3f | %.3f | %d |" % (
            size, label, connections, "snufflewick-scores (%s)" % db if what == "service" else "redis-server",
            r["rate"], r["p50"], r["p99"], r["errors"]))
    print()
    index = {(size, label, connections): r for size, label, connections, _, r in rows}
    sizes = sorted({row[0] for row in rows})
    print("targets:")
    for size in sizes:
        for connections in CONNECTIONS:
            zrev = index[(size, "ZREVRANGE 0 99", connections)]["rate"]
            zadd = index[(size, "ZADD", connections)]["rate"]
            for label in ("top 100, all time", "top 100, last 24 h"):
                rate = index[(size, label, connections)]["rate"]
                print("  %8d scores, %3d conns, %-18s %6.2f x ZREVRANGE (at least 0.5)  %s" % (
                    size, connections, label, rate / zrev, "met" if rate >= zrev / 2 else "NOT MET"))
            rate = index[(size, "post", connections)]["rate"]
            print("  %8d scores, %3d conns, %-18s %6.2f x ZADD      (at least 0.1)  %s" % (
                size, connections, "post", rate / zadd, "met" if rate >= zadd / 10 else "NOT MET"))
        for label in ("top 100, all time", "top 100, last 24 h", "post"):
            p99 = index[(size, label, 16)]["p99"]
            print("  %8d scores,  16 conns, %-18s p99 %.2f ms (under 10 ms)  %s" % (
                size, label, p99, "met" if p99 < 10 else "NOT MET"))
    for label in ("top 100, all time", "top 100, last 24 h", "post"):
        rates = [index[(size, label, 16)]["rate"] for size in sizes]
        ratio = min(rates) / max(rates)
        print("  flat from %d to %d scores, %s at 16 conns: slowest / fastest %.2f (at least 0.5)  %s" % (
            sizes[0], sizes[-1], label, ratio, "met" if ratio >= 0.5 else "NOT MET"))


if __name__ == "__main__":
    main()
