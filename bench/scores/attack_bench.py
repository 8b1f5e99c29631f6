#!/usr/bin/python3
# attack_bench.py -- one loopback address attacks the score service while a player on another reads and posts.
#
#   bench/scores/attack_bench.py [--slow 20000] [--posts 1000] [--seconds 30] [--db sqlite|postgresql]
#
# Address A (127.0.0.2) keeps trying to hold --slow connections open, each
# sending a header byte every few seconds and opening again when the service
# closes it, and sends --posts posts a second, each on a connection of its own.
# Address B (127.0.1.3, another /24) meanwhile reads both lists on one kept-alive connection,
# one after the other, and posts a score every two seconds. Everything runs on
# loopback and ends after --seconds; the service, and for PostgreSQL a cluster,
# are started here (tests/server/scores_harness.py). Prints the player's read
# latencies and the outcome of every kind of request.
import argparse
import asyncio
import json
import multiprocessing
import os
import resource
import socket
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "server"))
import scores_harness  # noqa: E402

# In two /24 networks: the rate limit counts a network's posts together.
ATTACKER, PLAYER = "127.0.0.2", "127.0.1.3"
HOLD_PER_PROCESS = 4000
POST = (b"POST /v1/scores HTTP/1.1\r\nHost: scores\r\nContent-Type: application/json\r\n"
        b"Content-Length: %d\r\n\r\n%s")


def body(name, score):
    return json.dumps({"name": name, "score": score, "stage": 3, "difficulty": "normal"}).encode()


def raise_descriptor_limit(wanted):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft >= wanted:
        return
    try:
        resource.setrlimit(resource.RLIMIT_NOFILE, (wanted, max(hard, wanted)))  # root may raise the hard limit
    except (ValueError, OSError):
        resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def status_of(reply):
    line = reply.split(b"\r\n", 1)[0].split(b" ")
    return int(line[1]) if len(line) > 1 and line[1].isdigit() else None


class Counts(dict):
    def __missing__(self, key):
        return 0


async def hold(port, count, seconds, counts):
    """count connections from A that try to stay open: a header byte every 5 s, opened again when closed."""
    loop = asyncio.get_running_loop()
    end = loop.time() + seconds

    async def one():
        while loop.time() < end:
            counts["slow opened"] += 1
            try:
                reader, writer = await asyncio.wait_for(
                    asyncio.open_connection("127.0.0.1", port, local_addr=(ATTACKER, 0)), 10)
            except (OSError, asyncio.TimeoutError):
                counts["slow not connected"] += 1
                await asyncio.sleep(1)
                continue
            opened = loop.time()
            try:
                writer.write(b"GET /v1/scores HTTP/1.1\r\nHost: scores\r\nX-Slow: ")
                while loop.time() < end:
                    try:
                        if await asyncio.wait_for(reader.read(1), 5) == b"":
                            break
                    except asyncio.TimeoutError:
                        writer.write(b"a")  # one more byte of a header that never ends
            except OSError:
                pass
            finally:
                writer.close()
            if loop.time() < end:
                counts["slow closed at once" if loop.time() - opened < 1 else "slow closed later"] += 1
                await asyncio.sleep(1)

    await asyncio.gather(*(one() for _ in range(count)), return_exceptions=True)


async def flood(port, posts_per_second, seconds, counts):
    """posts_per_second posts from A, each on a connection of its own."""
    loop = asyncio.get_running_loop()
    limit = asyncio.Semaphore(500)

    async def post(index):
        async with limit:
            try:
                reader, writer = await asyncio.wait_for(
                    asyncio.open_connection("127.0.0.1", port, local_addr=(ATTACKER, 0)), 10)
                data = body("Attack%d" % index, 1 + index % 1000)
                writer.write(POST % (len(data), data))
                reply = await asyncio.wait_for(reader.read(4096), 10)
                writer.close()
                status = status_of(reply)
                counts["post %s" % status if status else "post refused"] += 1
            except (OSError, asyncio.TimeoutError):
                counts["post refused"] += 1

    posters, index, start = [], 0, loop.time()
    while loop.time() < start + seconds:
        due = int((loop.time() - start) * posts_per_second)
        while index < due:
            posters.append(asyncio.ensure_future(post(index)))
            index += 1
        await asyncio.sleep(0.005)
    await asyncio.gather(*posters, return_exceptions=True)


def attacker(kind, port, amount, seconds, results):
    raise_descriptor_limit(20000)
    counts = Counts()
    asyncio.run(hold(port, amount, seconds, counts) if kind == "hold" else flood(port, amount, seconds, counts))
    results.put(("attacker", dict(counts)))


def player(port, seconds, results):
    """Reads the lists one after the other on one connection; posts every two seconds."""
    latencies, errors, posts = [], 0, {}
    end = time.monotonic() + seconds
    next_post = time.monotonic()
    sock = None
    index = 0
    while time.monotonic() < end:
        if time.monotonic() >= next_post:
            next_post += 2
            try:
                with socket.create_connection(("127.0.0.1", port), timeout=10, source_address=(PLAYER, 0)) as one:
                    data = body("Player%d" % index, 5000 + index)
                    one.sendall(POST % (len(data), data))
                    status = status_of(one.recv(4096))
            except OSError:
                status = "error"
            posts[status] = posts.get(status, 0) + 1
        index += 1
        path = b"/v1/scores?period=all" if index % 2 else b"/v1/scores?period=day"
        try:
            if sock is None:
                sock = socket.create_connection(("127.0.0.1", port), timeout=10, source_address=(PLAYER, 0))
            start = time.monotonic()
            sock.sendall(b"GET %s HTTP/1.1\r\nHost: scores\r\n\r\n" % path)
            reply = b""
            while b"\r\n\r\n" not in reply:
                piece = sock.recv(65536)
                if not piece:
                    raise OSError("closed")
                reply += piece
            head, rest = reply.split(b"\r\n\r\n", 1)
            length = int(head.lower().split(b"content-length: ")[1].split(b"\r\n")[0])
            while len(rest) < length:
                piece = sock.recv(65536)
                if not piece:
                    raise OSError("closed")
                rest += piece
            latencies.append(time.monotonic() - start)
            if status_of(head) != 200:
                errors += 1
        except (OSError, ValueError, IndexError):
            errors += 1
            if sock:
                sock.close()
            sock = None
    if sock:
        sock.close()
    results.put(("player", {"latencies": latencies, "errors": errors, "posts": posts}))


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))] if ordered else float("nan")


def run(db_url, slow, posts_per_second, seconds, extra=()):
    """Runs the attack against a service on db_url; returns (player figures, attacker counts, service log)."""
    raise_descriptor_limit(slow + 4000)  # the service inherits it (as far as it may) and sizes its cap by it
    seeder = scores_harness.Service(db_url, rate_limit=0)
    for index in range(150):  # full lists to read
        seeder.request("POST", "/v1/scores", {"name": "Seed%d" % index, "score": 100 + index, "stage": 2,
                                              "difficulty": "easy"})
    seeder.stop()
    service = scores_harness.Service(db_url, rate_limit=30, extra=list(extra))
    results = multiprocessing.Queue()
    try:
        # The slow connections in several processes: one may hold fewer descriptors than the attack needs.
        holders = [min(HOLD_PER_PROCESS, slow - start) for start in range(0, slow, HOLD_PER_PROCESS)]
        processes = [multiprocessing.Process(target=attacker, args=("hold", service.port, count, seconds, results))
                     for count in holders]
        processes.append(multiprocessing.Process(target=attacker, args=("flood", service.port, posts_per_second,
                                                                         seconds, results)))
        processes.append(multiprocessing.Process(target=player, args=(service.port, seconds, results)))
        for process in processes:
            process.start()
        attacked, figures = Counts(), None
        for _ in processes:
            kind, got = results.get(timeout=seconds + 300)
            if kind == "player":
                figures = got
            else:
                for key, value in got.items():
                    attacked[key] += value
        for process in processes:
            process.join(60)
        return figures, dict(attacked), service.log_text()
    finally:
        service.stop()


def report(player_figures, attacker_counts, seconds):
    latencies = player_figures["latencies"]
    print("player (B): %d reads in %d s, p50 %.2f ms, p99 %.2f ms, max %.2f ms, %d failed; posts %r"
          % (len(latencies), seconds, 1000 * percentile(latencies, 0.5), 1000 * percentile(latencies, 0.99),
             1000 * max(latencies or [0]), player_figures["errors"], player_figures["posts"]))
    print("attacker (A): %s" % ", ".join("%s %d" % item for item in sorted(attacker_counts.items())))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--slow", type=int, default=20000)
    parser.add_argument("--posts", type=int, default=1000, help="the attacker's posts a second")
    parser.add_argument("--seconds", type=int, default=30)
    parser.add_argument("--db", choices=("sqlite", "postgresql"), default="sqlite")
    options = parser.parse_args()
    if "SNUFFLEWICK_SCORES_BINARY" not in os.environ:
        os.environ["SNUFFLEWICK_SCORES_BINARY"] = os.path.join(HERE, "..", "..", "build", "snufflewick-scores")
    with scores_harness.Store(options.db) as store:
        player_figures, attacker_counts, _ = run(store.url, options.slow, options.posts, options.seconds)
    report(player_figures, attacker_counts, options.seconds)


if __name__ == "__main__":
    main()
