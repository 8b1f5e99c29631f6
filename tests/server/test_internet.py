# test_internet.py -- the score service facing the open internet: request shapes, caps, deadlines, rate limits
# per network, proxies, logs, the store going away or hanging, moderation, options.
import json
import os
import re
import resource
import signal
import socket
import sqlite3
import subprocess
import threading
import time

from scores_harness import PostgresCluster, Service, Store, binary, check, rebuild_tallies, wait_until

# How long the database stays frozen or locked; the bench's figures come from 30.
HOLD_SECONDS = int(os.environ.get("SNUFFLEWICK_HOLD_SECONDS", "10"))
GOOD = b'{"name":"Nubby","score":1200,"stage":7,"difficulty":"normal"}'


def exchange(port, data, source="127.0.0.1", seconds=5):
    """Sends raw bytes and reads until the service closes or `seconds` pass: (bytes, closed)."""
    sock = socket.create_connection(("127.0.0.1", port), timeout=seconds, source_address=(source, 0))
    try:
        sock.sendall(data)
        received = b""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                sock.settimeout(max(0.05, deadline - time.monotonic()))
                piece = sock.recv(65536)
            except socket.timeout:
                break
            except ConnectionResetError:
                return received, True
            if not piece:
                return received, True
            received += piece
        return received, False
    finally:
        sock.close()


def statuses(received):
    return [int(code) for code in re.findall(rb"HTTP/1\.1 (\d{3}) ", received)]


def post_bytes(body=GOOD, headers=b"Content-Type: application/json\r\n"):
    return b"POST /v1/scores HTTP/1.1\r\nHost: x\r\n" + headers + b"Content-Length: %d\r\n\r\n" % len(body) + body


# (what, bytes sent, the statuses answered, whether the service then closes)
HIDDEN = b"GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n"
SHAPES = [
    ("Transfer-Encoding beside Content-Length, a request hidden behind",
     b"POST /v1/scores HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 4\r\n"
     b"Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + HIDDEN, [400], True),
    ("two different Content-Lengths",
     b"POST /v1/scores HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
     b"Content-Length: 5\r\n\r\n{}abc" + HIDDEN, [400], True),
    ("a Content-Length that is no number",
     b"POST /v1/scores HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 1x\r\n\r\n{}"
     + HIDDEN, [400], True),
    ("a Transfer-Encoding other than chunked",
     b"POST /v1/scores HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nTransfer-Encoding: gzip, chunked"
     b"\r\n\r\n0\r\n\r\n", [400], True),
    ("the same Content-Length twice is one body",
     b"POST /v1/scores HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: %d\r\n"
     b"Content-Length: %d\r\n\r\n%s" % (len(GOOD), len(GOOD), GOOD), [201], False),
    ("a NUL in the path", b"GET /v1/health%00/../x HTTP/1.1\r\nHost: x\r\n\r\n", [400], False),
    ("a NUL in the query", b"GET /v1/scores?period=all%00day HTTP/1.1\r\nHost: x\r\n\r\n", [400], False),
    ("a post without a content type", post_bytes(headers=b""), [415], False),
    ("a post as text/plain, as any web page may send", post_bytes(headers=b"Content-Type: text/plain\r\n"),
     [415], False),
    ("a post as a form", post_bytes(headers=b"Content-Type: application/x-www-form-urlencoded\r\n"), [415], False),
    ("JSON with a charset", post_bytes(headers=b"Content-Type: Application/JSON; charset=utf-8\r\n"), [201], False),
    ("two requests on one connection", HIDDEN + HIDDEN, [200, 200], False),
]


def test_request_shapes():
    with Store("sqlite") as store:
        service = Service(store.url)
        try:
            for what, data, expected, closes in SHAPES:
                received, closed = exchange(service.port, data, seconds=2 if not closes else 5)
                got = statuses(received)
                # The library refuses a bad length itself, and writes its status line twice doing so.
                if what == "a Content-Length that is no number":
                    got = sorted(set(got))
                check(got[:len(expected)] == expected and (not closes or got == expected),
                      "%s: statuses %r, expected %r:\n%r" % (what, got, expected, received[:600]))
                check(closed == closes, "%s: the service %s the connection" % (what, "kept" if closes else "closed"))
            names = [row["name"] for row in service.scores()]
            check(names == ["Nubby", "Nubby"], "only the two good posts were stored: %r" % names)
        finally:
            service.stop()


def test_log_lines_are_escaped_and_name_their_client():
    with Store("sqlite") as store:
        service = Service(store.url)
        try:
            exchange(service.port, b"GET /v1/\x1b[31mred\x07?x=\x1b]0;title\x07 HTTP/1.1\r\nHost: x\r\n\r\n",
                     source="127.0.0.5", seconds=2)
            exchange(service.port, b"GET /v1/%1b[2J HTTP/1.1\r\nHost: x\r\n\r\n", source="127.0.0.5", seconds=2)
            # One the library refuses itself, and one it cannot even read.
            exchange(service.port, b"POST /v1/scores HTTP/1.1\r\nHost: x\r\nContent-Length: 1x\r\n\r\n",
                     source="127.0.0.6")
            exchange(service.port, b"\x1b[2J\x00HELLO\r\n\r\n", source="127.0.0.6")
            wait_until(lambda: "127.0.0.6" in service.log_text(), 10, "the library's refusal in the log")
            log = service.log_text()
            check("\x1b" not in log and "\x07" not in log and "\x00" not in log,
                  "no control byte reaches the log:\n%r" % log)
            check("\\x1B[31mred" in log, "the escape is written out:\n%s" % log)
            refused = [line for line in log.splitlines() if "127.0.0.6" in line]
            check(any("refused by the HTTP library" in line for line in refused), "the refusal:\n%s" % log)
            check(all(line[:4].isdigit() and line[10] == "T" for line in refused), "with the time:\n%s" % log)
            library = [line for line in log.splitlines() if "snufflewick-scores: http:" in line]
            check(library and all(line[:4].isdigit() for line in library), "the library's own lines: %r" % library)
        finally:
            service.stop()


def raise_file_limit(wanted):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < wanted:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, wanted), hard))


def open_connections(port, count, source):
    sockets = []
    for _ in range(count):
        sockets.append(socket.create_connection(("127.0.0.1", port), timeout=10, source_address=(source, 0)))
    return sockets


def closed_by_service(sock, seconds):
    sock.settimeout(seconds)
    try:
        return sock.recv(1) == b""
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


def test_connection_caps():
    """One address holds at most its share; all together stay below the cap, and accept never stops."""
    raise_file_limit(4096)
    with Store("sqlite") as store:
        service = Service(store.url, extra=["--max-connections-per-address", "20", "--max-connections", "60"])
        held = []
        try:
            held += open_connections(service.port, 40, "127.0.0.2")
            # Which 20 are kept depends on the order the service's event threads count them in.
            closed = set()

            def closed_count():
                closed.update(i for i, sock in enumerate(held) if i not in closed and closed_by_service(sock, 0.01))
                return len(closed) >= 20

            wait_until(closed_count, 30, "the 20 past the per-address cap to be closed")
            check(len(closed) == 20, "20 past the per-address cap are closed: %d" % len(closed))
            check(not any(closed_by_service(sock, 0.2) for i, sock in enumerate(held) if i not in closed),
                  "the other 20 stay open")
            received, _ = exchange(service.port, HIDDEN, source="127.0.0.3", seconds=3)
            check(statuses(received) == [200], "another address is served: %r" % received[:200])
            # Up to the global cap from many addresses; past it every new one is closed, and served
            # again as soon as room is made.
            for index in range(4, 7):
                held += open_connections(service.port, 15, "127.0.0.%d" % index)
            extra = socket.create_connection(("127.0.0.1", service.port), timeout=10, source_address=("127.0.0.9", 0))
            check(closed_by_service(extra, 5), "past the cap a new connection is closed, not left waiting")
            extra.close()
            for sock in held:
                sock.close()
            held = []
            wait_until(lambda: statuses(exchange(service.port, HIDDEN, source="127.0.0.9", seconds=2)[0]) == [200],
                       20, "connections to be taken again once others closed")
            log = service.log_text()
            check("127.0.0.2 - - connection refused: too many connections from this address" in log, log[-2000:])
            check("connection refused: the service holds as many connections as it takes" in log, log[-2000:])
        finally:
            for sock in held:
                sock.close()
            service.stop()


def test_deadlines_for_headers_and_body():
    """A byte every second keeps no connection: the headers and the body each have a deadline."""
    with Store("sqlite") as store:
        service = Service(store.url)
        try:
            results = {}

            def trickle(what, head, body):
                sock = socket.create_connection(("127.0.0.1", service.port), timeout=5)
                sock.sendall(head)
                start = time.monotonic()
                try:
                    for byte in body * 10:
                        sock.sendall(bytes([byte]))
                        if closed_by_service(sock, 1):
                            break
                    results[what] = time.monotonic() - start
                except OSError:
                    results[what] = time.monotonic() - start
                finally:
                    sock.close()

            # The headers never end; the body is shorter than its length says.
            workers = [threading.Thread(target=trickle, args=("headers", b"GET /v1/health HTTP/1.1\r\n",
                                                              b"X-Slow: " + b"a" * 100)),
                       threading.Thread(target=trickle, args=(
                           "body", b"POST /v1/scores HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                                   b"Content-Length: 4000\r\n\r\n", GOOD))]
            for worker in workers:
                worker.start()
            for worker in workers:
                worker.join(120)
            check(set(results) == {"headers", "body"}, "both connections were closed: %r" % results)
            # Silence alone would allow 30 s each; the deadlines come first.
            check(results["headers"] < 28, "headers: closed after %.1f s" % results["headers"])
            check(results["body"] < 45, "body: closed after %.1f s" % results["body"])
            wait_until(lambda: "the request's headers did not come in time" in service.log_text() and
                       "the body did not come in time" in service.log_text(), 10, "both closings in the log")
        finally:
            service.stop()


def network_posts(service, sources, forwarded=None):
    """The statuses of one post from each source address (or each X-Forwarded-For value)."""
    out = []
    for index, source in enumerate(sources):
        extra = b""
        if forwarded:
            extra = b"X-Forwarded-For: " + forwarded[index].encode() + b"\r\n"
        received, _ = exchange(service.port, post_bytes(headers=b"Content-Type: application/json\r\n" + extra),
                               source=source, seconds=5)
        out.append(statuses(received)[0] if statuses(received) else None)
    return out


def test_rate_limit_per_network_shared_by_processes():
    with Store("sqlite") as store:
        first = Service(store.url, rate_limit=3)
        second = Service(store.url, rate_limit=3)
        try:
            # 127.0.0.2 and 127.0.0.3 share a /24, and two processes share the file.
            got = network_posts(first, ["127.0.0.2", "127.0.0.3"]) + network_posts(second, ["127.0.0.2"])
            check(got == [201, 201, 201], "three posts from the network: %r" % got)
            got = network_posts(second, ["127.0.0.3"]) + network_posts(first, ["127.0.0.4"])
            check(got == [429, 429], "the fourth from the same /24, to either process: %r" % got)
            check(len(first.scores()) == 3, "the refused posts were not stored")
        finally:
            first.stop()
            second.stop()


def test_trusted_proxy_and_ipv6_networks():
    with Store("sqlite") as store:
        proxied = Service(store.url, rate_limit=2, extra=["--trusted-proxy", "127.0.0.1", "--trusted-proxy", "::1"])
        try:
            # Behind the proxy: the client is the last address it appended; an IPv6 /64 is one network.
            got = network_posts(proxied, ["127.0.0.1"] * 4,
                                ["2001:db8:1:2::5", "198.51.100.7, 2001:db8:1:2:aaaa::9", "2001:db8:1:2::7",
                                 "2001:db8:1:3::1"])
            check(got == [201, 201, 429, 201], "per /64 behind the proxy: %r" % got)
            # A client cannot pose as another by sending the header itself: only the proxy's counts.
            got = network_posts(proxied, ["127.0.0.2"] * 3, ["203.0.113.%d" % i for i in range(3)])
            check(got == [201, 201, 429], "X-Forwarded-For from others is ignored: %r" % got)
            wait_until(lambda: " 2001:db8:1:2::5 POST " in proxied.log_text() and
                       " 127.0.0.2 POST " in proxied.log_text(), 10, "the log to name the client the service believed")
            check("203.0.113." not in proxied.log_text(), "and never the one a client claimed")
        finally:
            proxied.stop()


def test_post_queue_is_bounded():
    """With the writer held up by another process's lock, posts past the queue's bound get 503 at once."""
    with Store("sqlite") as store:
        service = Service(store.url, extra=["--max-queued-posts", "2"])
        locker = sqlite3.connect(store.path, timeout=30, isolation_level=None)
        try:
            locker.execute("BEGIN IMMEDIATE")
            replies = []

            def post():
                replies.append(service.request("POST", "/v1/scores", json.loads(GOOD), timeout=30))

            threads = [threading.Thread(target=post) for _ in range(8)]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join(60)
            busy = [reply for reply in replies if reply[0] == 503 and "busy" in reply[1]["error"]]
            check(busy, "some posts found the queue full: %r" % replies)
            check(all(reply[0] == 503 and reply[2].get("Retry-After") for reply in replies),
                  "every post while the lock is held gets 503 with Retry-After: %r" % replies)
            locker.execute("ROLLBACK")
            wait_until(lambda: service.post("After", 10)[0] == 201, 30, "posts to go in once the lock is let go")
        finally:
            locker.close()
            service.stop()


def test_sqlite_write_lock_held_elsewhere():
    """Another process holds the write lock: reads and health answer at once, posts get 503 soon."""
    with Store("sqlite") as store:
        service = Service(store.url)
        try:
            check(service.post("Before", 100)[0] == 201, "a post before the lock")
            locker = sqlite3.connect(store.path, timeout=30, isolation_level=None)
            locker.execute("BEGIN IMMEDIATE")
            try:
                lock_end = time.monotonic() + HOLD_SECONDS
                slowest = 0.0
                while time.monotonic() < lock_end:
                    for path in ("/v1/scores?period=all", "/v1/scores?period=day", "/v1/health", "/"):
                        start = time.monotonic()
                        status, _, _ = service.request("GET", path, timeout=9) if path != "/" else \
                            (raw_status(service, path), None, None)
                        slowest = max(slowest, time.monotonic() - start)
                        check(status in (200, 503) and (path == "/v1/health" or status == 200),
                              "%s while the lock is held: %d" % (path, status))
                    time.sleep(0.2)
                print("slowest read or health check while the lock was held %d s: %.3f s" % (HOLD_SECONDS, slowest))
                # Before, a read waited for the lock as long as the store's busy time-out (10 s).
                check(slowest < 5, "reads did not wait for the lock (slowest %.2f s)" % slowest)
                start = time.monotonic()
                status, body = service.post("During", 200)
                check(status == 503, "a post while the lock is held: %d %r" % (status, body))
                check(time.monotonic() - start < 9, "answered before the lock is let go")
            finally:
                locker.execute("ROLLBACK")
                locker.close()
            wait_until(lambda: service.post("After", 300)[0] == 201, 30, "posts once the lock is let go")
        finally:
            service.stop()


def raw_status(service, path):
    received, _ = exchange(service.port, b"GET %s HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n" % path.encode(),
                           seconds=9)
    return statuses(received)[0]


def cluster_processes(cluster):
    """The postmaster and every process it started."""
    with open(os.path.join(cluster.data, "postmaster.pid")) as pid_file:
        postmaster = int(pid_file.readline())
    children = subprocess.run(["pgrep", "-P", str(postmaster)], stdout=subprocess.PIPE).stdout.split()
    return [postmaster] + [int(pid) for pid in children]


def test_postgresql_frozen_then_thawed():
    from test_robustness import Posters
    with PostgresCluster() as cluster:
        service = Service(cluster.url)
        frozen = []
        try:
            with Posters(service, 4) as posters:
                wait_until(lambda: posters.count() >= 50, 60, "posts before the freeze")
                frozen = cluster_processes(cluster)
                for pid in frozen:
                    os.kill(pid, signal.SIGSTOP)
                stopped_at = time.monotonic()
                before = posters.count(503)
                wait_until(lambda: posters.count(503) > before, 30, "a 503 while the database is frozen")
                first_503 = time.monotonic() - stopped_at
                wait_until(lambda: posters.count(503) > before + 4, 30, "more 503s while it stays frozen")
                timings = []
                for path in ("/v1/scores?period=all", "/v1/scores?period=day", "/v1/health"):
                    start = time.monotonic()
                    status, body, headers = service.request("GET", path, timeout=20)
                    timings.append(time.monotonic() - start)
                    check(status == 503 and headers.get("Retry-After"), "%s while frozen: %d %r" % (path, status, body))
                wait_until(lambda: time.monotonic() - stopped_at > HOLD_SECONDS, HOLD_SECONDS + 10, "the freeze")
                for pid in frozen:
                    os.kill(pid, signal.SIGCONT)
                frozen = []
                thawed_at = time.monotonic()
                acknowledged = posters.count()
                wait_until(lambda: posters.count() >= acknowledged + 20, 60, "posts to go in after the thaw")
                wait_until(lambda: service.request("GET", "/v1/health")[0] == 200, 30, "health to say ok")
                recovered = time.monotonic() - thawed_at
            print("frozen %d s: first 503 %.1f s after the freeze; reads and health answered in %s s; posts and "
                  "health normal %.1f s after the thaw; %d acknowledged" % (HOLD_SECONDS, first_503, ", ".join(
                      "%.1f" % t for t in timings), recovered, posters.count()))
            check(max(timings) < 8, "requests while frozen are answered, not held: %r" % timings)
            names = {line for line in cluster.psql("SELECT name FROM scores").splitlines()}
            lost = posters.acknowledged() - names
            check(not lost, "acknowledged and lost: %r" % sorted(lost)[:5])
            other = {key: n for poster in posters.posters for key, n in poster.statuses.items() if key not in (201, 503)}
            check(not other, "only 201s and 503s: %r" % other)
        finally:
            for pid in frozen:
                os.kill(pid, signal.SIGCONT)
            service.stop()


def store_gone(change):
    with Store("sqlite") as store:
        service = Service(store.url)
        try:
            check(service.post("Kept", 500)[0] == 201, "a post before")
            change(store.path)
            wait_until(lambda: service.request("GET", "/v1/health")[0] == 503, 20, "health to say the store is gone")
            status, body, _ = service.request("GET", "/v1/health")
            check(store.path in body["error"], "health says why: %r" % body)
            status, body = service.post("Lost", 600)
            check(status == 503, "no post is acknowledged: %d %r" % (status, body))
            check("the store is gone" in service.log_text(), "the log says so:\n%s" % service.log_text()[-1500:])
        finally:
            service.kill()
        return store.path


def test_sqlite_file_deleted_under_the_service():
    def delete(path):
        for suffix in ("", "-wal", "-shm"):
            if os.path.exists(path + suffix):
                os.unlink(path + suffix)
    store_gone(delete)


def test_sqlite_file_replaced_under_the_service():
    replacement = {}

    def replace(path):
        fresh = path + ".new"
        database = sqlite3.connect(fresh)
        database.execute("CREATE TABLE other (what TEXT)")
        database.execute("INSERT INTO other VALUES ('theirs')")
        database.commit()
        database.close()
        os.rename(fresh, path)
        replacement["path"] = path

    with Store("sqlite") as store:
        service = Service(store.url)
        try:
            check(service.post("Kept", 500)[0] == 201, "a post before")
            replace(store.path)
            wait_until(lambda: service.request("GET", "/v1/health")[0] == 503, 20, "health to notice")
            check(service.post("Lost", 600)[0] == 503, "no post is acknowledged into the old file")
            check(not os.path.exists(store.path + "-wal"), "the old write-ahead log is not left beside the new file")
            check("moved %s-wal" % store.path in service.log_text(), service.log_text()[-1500:])
        finally:
            service.kill()
        database = sqlite3.connect(store.path)
        try:
            check(database.execute("PRAGMA integrity_check").fetchone()[0] == "ok", "the new file is whole")
            check(database.execute("SELECT what FROM other").fetchall() == [("theirs",)], "and as it was put there")
        finally:
            database.close()


def admin(store, *args):
    result = subprocess.run([binary(), "admin", "--db", store.url] + list(args), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    return result.returncode, result.stdout.decode(), result.stderr.decode()


def moderation(kind):
    with Store(kind) as store:
        service = Service(store.url)
        try:
            for name, score in (("Ann", 900), ("Rude", 800), ("Cy", 700)):
                check(service.post(name, score)[0] == 201, "post %s" % name)
            status, out, err = admin(store, "list")
            check(status == 0 and '"Rude"' in out, "list: %d %s %s" % (status, out, err))
            rude = next(line.split()[0] for line in out.splitlines() if '"Rude"' in line)
            check(admin(store, "hide", rude)[0] == 0, "hide")
            for period in ("all", "day"):
                check([row["name"] for row in service.scores(period)] == ["Ann", "Cy"], "hidden from %s" % period)
            check(service.post("Dee", 750)[1] == {"rank_all": 2, "rank_day": 2}, "ranks skip the hidden score")
            status, out, _ = admin(store, "list")
            check(any('"Rude"' in line and "hidden" in line for line in out.splitlines()), "listed as hidden: " + out)
            check(admin(store, "hide", rude)[0] == 0, "hiding twice changes nothing")
            check(admin(store, "unhide", rude)[0] == 0, "unhide")
            check([row["name"] for row in service.scores("day")] == ["Ann", "Rude", "Dee", "Cy"], "shown again")
            check(service.post("Eve", 760)[1] == {"rank_all": 3, "rank_day": 3}, "and counted again")
            for args, wanted in ((["hide", "999999"], "no score has the id"), (["hide"], "admin wants"),
                                 (["hide", "x"], "whole number"), (["purge"], "admin wants")):
                status, _, err = admin(store, *args)
                check(status != 0 and wanted in err, "%r: %d %s" % (args, status, err))
        finally:
            service.stop()


def test_moderation_sqlite():
    moderation("sqlite")


def test_moderation_postgresql():
    moderation("postgresql")


def upgrade_hides_unproven(kind):
    """A store of the service before replays gains the replay column on first start; its scores leave every list and rank."""
    with Store(kind) as store:
        service = Service(store.url)
        try:
            for name, score in (("Old", 900), ("Older", 800)):
                check(service.post(name, score)[0] == 201, "post %s" % name)
        finally:
            service.stop()
        store.sql("ALTER TABLE scores DROP COLUMN replay")  # the schema as it was
        service = Service(store.url)
        try:
            for period in ("all", "day"):
                check(service.scores(period) == [], "%s lists no score taken before replays" % period)
            check(service.post("New", 100)[1] == {"rank_all": 1, "rank_day": 1}, "and ranks count none of them")
            check([row["name"] for row in service.scores()] == ["New"], "new scores are listed")
            status, out, _ = admin(store, "list")
            check(sum('"Old' in line and "hidden" in line for line in out.splitlines()) == 2,
                  "the old scores are kept, hidden: " + out)
        finally:
            service.stop()
        service = Service(store.url)  # a second start changes nothing more
        try:
            check([row["name"] for row in service.scores()] == ["New"], "the next start keeps the new scores")
        finally:
            service.stop()


def test_upgrade_hides_unproven_sqlite():
    upgrade_hides_unproven("sqlite")


def test_upgrade_hides_unproven_postgresql():
    upgrade_hides_unproven("postgresql")


def test_clock_stepped_back():
    """Scores stamped later than the service's clock stay in the day's list, and ranks agree with it."""
    with Store("sqlite") as store:
        service = Service(store.url)
        try:
            check(service.post("Now", 100)[0] == 201, "first post")
            later = int(time.time() * 1000) + 2 * 3600 * 1000  # as if the clock had been two hours ahead
            store.sql("INSERT INTO scores (name, score, stage, difficulty, posted_at, hour) VALUES "
                      "('Ahead', 900, 5, 'easy', %d, %d);%s" % (later, later // 3600000, rebuild_tallies(later)))
            check([row["name"] for row in service.scores("day")] == ["Ahead", "Now"], "the day keeps the later score")
            status, ranks = service.post("Next", 500)
            check(ranks == {"rank_all": 2, "rank_day": 2}, "ranks as the lists show: %r" % ranks)
            day = service.scores("day")
            check([row["name"] for row in day] == ["Ahead", "Next", "Now"], "the day's list: %r" % day)
            check(day[1]["when"] >= day[0]["when"], "a new score is stamped no earlier than the newest: %r" % day)
        finally:
            service.stop()


# (arguments, exit status, what standard error must say)
COMMAND_LINES = [
    (["--bogus", "5"], 2, "'--bogus'"),
    (["--threads"], 2, "--threads"),
    (["--threads", "many"], 2, "--threads wants a whole number, not 'many'"),
    (["--rate-limit=-1"], 2, "--rate-limit wants a whole number"),
    (["--trusted-proxy", "proxy.example"], 2, "--trusted-proxy wants an IPv4 or IPv6 address"),
    (["--listen", "nowhere"], 2, "--listen wants HOST:PORT"),
    (["stray"], 2, "unexpected argument 'stray'"),
    (["--db", "mysql://x"], 2, "unknown database URL"),
    (["admin", "--bogus"], 2, "'--bogus'"),
    (["admin", "list"], 2, "admin wants --db URL"),
]


def test_command_lines():
    for args, status, wanted in COMMAND_LINES:
        result = subprocess.run([binary()] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        err = result.stderr.decode()
        check(result.returncode == status and wanted in err, "%r: %d %r" % (args, result.returncode, err))
        check("unknown option '5'" not in err, "%r: the value is not taken for an option: %r" % (args, err))
    result = subprocess.run([binary(), "--help"], stdout=subprocess.PIPE, timeout=30)
    check(result.returncode == 0 and b"--trusted-proxy" in result.stdout and b"admin --db URL" in result.stdout,
          "--help")


def test_shutdown_with_the_database_frozen():
    """SIGTERM while PostgreSQL is frozen under load: the service answers what it holds and ends, not hangs."""
    from test_robustness import Posters
    with PostgresCluster() as cluster:
        service = Service(cluster.url)
        frozen = []
        try:
            with Posters(service, 4) as posters:
                wait_until(lambda: posters.count() >= 20, 60, "posts before the freeze")
                frozen = cluster_processes(cluster)
                for pid in frozen:
                    os.kill(pid, signal.SIGSTOP)
                before = posters.count()
                start = time.monotonic()
                status = service.stop(signal.SIGTERM, seconds=40)  # fails the test if the service hangs
                print("ended %.1f s after SIGTERM with status %d" % (time.monotonic() - start, status))
                check(status in (0, 1), "status %d" % status)
            check(posters.count() - before <= 8, "no post was acknowledged while the database was frozen")
        finally:
            for pid in frozen:
                os.kill(pid, signal.SIGCONT)
        names = {line for line in cluster.psql("SELECT name FROM scores").splitlines()}
        check(posters.acknowledged() <= names, "every acknowledged post is stored")
