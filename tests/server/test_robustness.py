# test_robustness.py -- the score service under attack: many processes, kill -9, slow and idle clients, a database that goes away.
import http.client
import os
import resource
import signal
import socket
import threading
import time

from scores_harness import Failure, PostgresCluster, Service, Store, check, wait_until


def test_three_services_share_postgresql():
    with PostgresCluster() as cluster:
        services = [Service(cluster.url) for _ in range(3)]
        try:
            for index, source in enumerate(services):
                name = "From%d" % index
                status, body = source.post(name, 1000 + index)
                check(status == 201, "post to service %d: %d %r" % (index, status, body))
                for reader in services:
                    for period in ("all", "day"):
                        names = [row["name"] for row in reader.scores(period)]
                        check(names[0] == name, "service on port %d reads %s at once: %r"
                              % (reader.port, name, names))
            # Ranks count what the other processes stored.
            status, body = services[2].post("Late", 1000)
            check(body == {"rank_all": 4, "rank_day": 4}, "rank over all three processes' posts: %r" % body)
        finally:
            for service in services:
                service.stop()


def kill_right_after_201(kind):
    with Store(kind) as store:
        names = []
        for round_index in range(4):
            service = Service(store.url)
            try:
                for name in [row["name"] for row in service.scores()]:
                    check(name in names, "no score appears from nowhere: %r" % name)
                check(sorted(row["name"] for row in service.scores()) == sorted(names),
                      "every acknowledged score survived kill -9: %r" % names)
                name = "Kept%d" % round_index
                status, _ = service.post(name, 100 + round_index)
                check(status == 201, "post")
                names.append(name)
            finally:
                service.kill()
        service = Service(store.url)
        try:
            check(sorted(row["name"] for row in service.scores()) == sorted(names), "all four are there")
        finally:
            service.stop()


def test_durable_after_kill_sqlite():
    kill_right_after_201("sqlite")


def test_durable_after_kill_postgresql():
    kill_right_after_201("postgresql")


class Poster(threading.Thread):
    """Posts scores as fast as it is answered until told to stop; keeps the names that got a 201."""

    def __init__(self, service, prefix, stop):
        super().__init__(daemon=True)
        self.service, self.prefix, self.stop = service, prefix, stop
        self.acknowledged, self.statuses = [], {}

    def run(self):
        index = 0
        connection = None
        while not self.stop.is_set():
            name = "%s-%d" % (self.prefix, index)
            index += 1
            try:
                if connection is None:
                    connection = self.service.connection(timeout=10)
                connection.request("POST", "/v1/scores",
                                   body=('{"name":"%s","score":%d,"stage":3,"difficulty":"easy"}'
                                         % (name, 1 + index % 5000)).encode(),
                                   headers={"Content-Type": "application/json"})
                response = connection.getresponse()
                response.read()
                self.statuses[response.status] = self.statuses.get(response.status, 0) + 1
                if response.status == 201:
                    self.acknowledged.append(name)
            except (OSError, http.client.HTTPException):
                self.statuses["error"] = self.statuses.get("error", 0) + 1
                if connection:
                    connection.close()
                connection = None
                time.sleep(0.01)  # the service is gone or restarting: do not spin
        if connection:
            connection.close()


class Posters:
    """count Posters at work on service while the with-block runs; at its end
    they are told to stop and waited for, so every count they keep is final."""

    def __init__(self, service, count):
        self.stop = threading.Event()
        self.posters = [Poster(service, "P%d" % i, self.stop) for i in range(count)]

    def __enter__(self):
        for poster in self.posters:
            poster.start()
        return self

    def __exit__(self, *exc):
        self.stop.set()
        for poster in self.posters:
            poster.join(30)
        return False

    def acknowledged(self):
        return {name for poster in self.posters for name in poster.acknowledged}

    def count(self, status=None):
        """Posts answered 201 (status None) or with status, over all posters."""
        if status is None:
            return sum(len(poster.acknowledged) for poster in self.posters)
        return sum(poster.statuses.get(status, 0) for poster in self.posters)


def stored_names(store):
    return {row[0] for row in store.query("SELECT name FROM scores")}


def kill_mid_load(kind):
    with Store(kind) as store:
        service = Service(store.url)
        try:
            with Posters(service, 16) as posters:
                wait_until(lambda: posters.count() >= 300, 60, "300 acknowledged posts")
                service.kill()
        finally:
            if service.process.poll() is None:
                service.kill()
        acknowledged = posters.acknowledged()
        stored = stored_names(store)
        lost = acknowledged - stored
        check(not lost, "kill -9 mid-load lost %d acknowledged scores, e.g. %r" % (len(lost), sorted(lost)[:5]))
        # And the store is whole: a new service opens it and serves it.
        again = Service(store.url)
        try:
            check(len(again.scores()) == 100, "the store serves its list after the kill")
        finally:
            again.stop()


def test_kill_mid_load_sqlite():
    kill_mid_load("sqlite")


def test_kill_mid_load_postgresql():
    kill_mid_load("postgresql")


def timed_health(service, seconds=3):
    start = time.monotonic()
    status, body, _ = service.request("GET", "/v1/health", timeout=seconds)
    check(status == 200, "health: %d" % status)
    return time.monotonic() - start


def test_slow_client_and_idle_connections_do_not_block_others():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < 1200:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 4096), hard))
    with Store("sqlite") as store:
        # The cap on one address's connections is lifted: this is about what many cost the others.
        service = Service(store.url, threads=2, extra=["--max-connections-per-address", "0"])
        idle = []
        slow = None
        try:
            # 1000 connections that say nothing, or stop half-way through their headers.
            for index in range(1000):
                sock = socket.create_connection(("127.0.0.1", service.port), timeout=10)
                if index % 2:
                    sock.sendall(b"GET /v1/scores HTTP/1.1\r\nHost: x\r\n")
                idle.append(sock)
            # A slow poster: one byte a second.
            body = b'{"name":"Slow","score":42,"stage":2,"difficulty":"easy"}'
            head = (b"POST /v1/scores HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                    b"Content-Length: %d\r\n\r\n" % len(body))
            slow = socket.create_connection(("127.0.0.1", service.port), timeout=10)
            slow.sendall(head)
            deadline = time.monotonic() + 4
            sent = 0
            worst = 0.0
            while time.monotonic() < deadline:
                slow.sendall(body[sent:sent + 1])
                sent += 1
                # Others are served meanwhile, on every thread of the service.
                for _ in range(4):
                    worst = max(worst, timed_health(service))
                    status, _ = service.post("Other%d" % sent, 10 + sent)
                    check(status == 201, "a post beside the slow client")
                time.sleep(1)
            check(worst < 1.0, "the others were answered within a second (worst %.3f s)" % worst)
            slow.sendall(body[sent:])
            reply = slow.recv(4096)
            check(b" 201 " in reply.split(b"\r\n")[0], "the slow client's post is answered too: %r" % reply[:80])
            check("Slow" in [row["name"] for row in service.scores()], "and stored")
        finally:
            for sock in idle:
                sock.close()
            if slow:
                slow.close()
            service.stop()


def test_sigterm_finishes_requests_in_flight():
    with Store("sqlite") as store:
        service = Service(store.url)
        body = b'{"name":"Late","score":77,"stage":2,"difficulty":"normal"}'
        sock = socket.create_connection(("127.0.0.1", service.port), timeout=10)
        try:
            # "100 Continue" comes once the service has taken the request in hand.
            sock.sendall(b"POST /v1/scores HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                         b"Content-Type: application/json\r\nContent-Length: %d\r\n\r\n" % len(body))
            interim = sock.recv(4096)
            check(interim.startswith(b"HTTP/1.1 100"), "the service asks for the body: %r" % interim)
            sock.sendall(body[:10])
            service.process.send_signal(signal.SIGTERM)
            wait_until(lambda: "finishing the requests in flight" in service.log_text(), 10, "the signal to arrive")
            check(socket_refused(service.port), "no new connections once ending")
            sock.sendall(body[10:])
            reply = sock.recv(4096)
            check(b" 201 " in reply.split(b"\r\n")[0], "the request in flight is answered: %r" % reply[:80])
        finally:
            sock.close()
        check(service.stop() == 0, "the service ends with status 0")
        check(("Late",) in store.query("SELECT name FROM scores"), "and its score is stored")


def socket_refused(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=2).close()
        return False
    except OSError:
        return True


def test_postgresql_stopped_mid_load_gives_503_then_recovers():
    with PostgresCluster() as cluster:
        service = Service(cluster.url)
        try:
            with Posters(service, 4) as posters:
                wait_until(lambda: posters.count() >= 50, 60, "posts before the outage")
                cluster.stop()
                wait_until(lambda: posters.count(503) >= 20, 60, "503s while it is down")
                for path in ("/v1/scores?period=all", "/v1/scores?period=day"):
                    status, body, headers = service.request("GET", path)
                    check(status == 503 and "error" in body and headers.get("Retry-After"),
                          "a read while it is down: %d %r" % (status, body))
                status, body, _ = service.request("GET", "/v1/health", timeout=3)
                check(status == 503 and "error" in body, "health says the store is down, at once: %d %r" % (status, body))
                down_acknowledged = posters.count()
                cluster.start()
                wait_until(lambda: posters.count() >= down_acknowledged + 50, 60,
                           "posts to succeed again after the restart")
            other = {key: n for poster in posters.posters for key, n in poster.statuses.items()
                     if key not in (201, 503)}
            check(not other, "only 201s and 503s: %r" % other)
            names = {row[0] for row in (tuple(line.split("|")) for line in
                                        cluster.psql("SELECT name FROM scores").splitlines())}
            check(posters.acknowledged() <= names, "every acknowledged score is stored")
            wait_until(lambda: all(service.request("GET", "/v1/scores?period=%s" % period)[0] == 200
                                   for period in ("all", "day") for _ in range(8)), 30,
                       "reads to work again, without a restart of the service")
            wait_until(lambda: service.request("GET", "/v1/health")[0] == 200, 30, "health to say ok again")
        finally:
            service.stop()
