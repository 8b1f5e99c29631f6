# test_api.py -- the score service's HTTP/JSON API, the same cases against SQLite and against PostgreSQL.
import http.client
import re
import time

from scores_harness import Service, Store, check, wait_until, rebuild_tallies

CEILING = 10000000
KINDS = ("sqlite", "postgresql")


def valid(**changes):
    body = {"name": "Nubby", "score": 1200, "stage": 7, "difficulty": "normal"}
    body.update(changes)
    for key in [key for key, value in body.items() if value is Ellipsis]:
        del body[key]
    return body


# (what, body, the field the error must name)
BAD_POSTS = [
    ("name missing", valid(name=...), "name"),
    ("name a number", valid(name=12), "name"),
    ("name null", valid(name=None), "name"),
    ("name empty", valid(name=""), "name"),
    ("name only blanks", valid(name="   \t "), "name"),
    ("name of 21 characters", valid(name="x" * 21), "name"),
    ("name of 21 characters, two bytes each", valid(name="\u00e9" * 21), "name"),
    ("name with ';'", valid(name="Ann;Bob"), "name"),
    ("name with a control character", valid(name="Ann\u0001"), "name"),
    ("name with a line end", valid(name="Ann\nBob"), "name"),
    ("name with DEL", valid(name="Ann\u007f"), "name"),
    ("name with a C1 control", valid(name="Ann\u0085"), "name"),
    # Names that look blank, and marks that turn the text around them.
    ("name only a zero-width space", valid(name="\u200b"), "name"),
    ("name only no-break spaces", valid(name="\u00a0\u00a0"), "name"),
    ("name only an ideographic space", valid(name="\u3000"), "name"),
    ("name only a byte-order mark", valid(name="\ufeff"), "name"),
    ("name of blanks of every kind", valid(name=" \u2003\u200d\u2060\u3164 "), "name"),
    ("name with a right-to-left override", valid(name="Ann\u202eboB"), "name"),
    ("name with a right-to-left isolate", valid(name="\u2067Ann"), "name"),
    ("name with a left-to-right mark", valid(name="Ann\u200e"), "name"),
    ("score missing", valid(score=...), "score"),
    ("score 0", valid(score=0), "score"),
    ("score negative", valid(score=-5), "score"),
    ("score past the ceiling", valid(score=CEILING + 1), "score"),
    ("score a fraction", valid(score=12.5), "score"),
    ("score a whole float", valid(score=100.0), "score"),
    ("score a string", valid(score="100"), "score"),
    ("score true", valid(score=True), "score"),
    ("score past 64 bits", valid(score=2 ** 70), "score"),
    ("stage missing", valid(stage=...), "stage"),
    ("stage 0", valid(stage=0), "stage"),
    ("stage 51", valid(stage=51), "stage"),
    ("stage a string", valid(stage="3"), "stage"),
    ("difficulty missing", valid(difficulty=...), "difficulty"),
    ("difficulty capitalised", valid(difficulty="Easy"), "difficulty"),
    ("difficulty unknown", valid(difficulty="hard"), "difficulty"),
    ("difficulty a number", valid(difficulty=1), "difficulty"),
]

# Raw bodies that are no JSON object at all.
BAD_BODIES = [
    ("empty body", b""),
    ("not JSON", b"name=Nubby&score=5"),
    ("a JSON array", b'[{"name": "Nubby"}]'),
    ("a JSON string", b'"Nubby"'),
    ("cut off", b'{"name": "Nubby", "score": 5'),
    ("a name that is not UTF-8", b'{"name": "Nu\xffby", "score": 5, "stage": 1, "difficulty": "easy"}'),
    ("a lone surrogate", b'{"name": "\\ud800", "score": 5, "stage": 1, "difficulty": "easy"}'),
]


def post_raw(service, body, headers=None):
    return service.request("POST", "/v1/scores", body, headers=headers or {"Content-Type": "application/json"})


def api_routes(kind):
    with Store(kind) as store:
        service = Service(store.url)
        try:
            status, body, _ = service.request("GET", "/v1/health")
            check(status == 200 and body == {"status": "ok", "store": kind}, "health: %d %r" % (status, body))
            status, body, _ = service.request("GET", "/v1/nothing")
            check(status == 404 and "error" in body, "unknown path: %d %r" % (status, body))
            for method, path, allow in [("DELETE", "/v1/scores", "POST"), ("PUT", "/v1/health", "GET"),
                                        ("POST", "/v1/health", "GET")]:
                status, body, headers = service.request(method, path, b"{}")
                check(status == 405 and allow in headers.get("Allow", ""),
                      "%s %s: %d %r %r" % (method, path, status, body, headers))
            # Every answer is JSON, and the log has one line per request.
            wait_until(lambda: service.log_text().count(" /v1/") >= 5, 10, "one log line per request")
        finally:
            check(service.stop() == 0, "SIGTERM ends the service with status 0")


def api_validation(kind):
    with Store(kind) as store:
        service = Service(store.url)
        try:
            for what, body, field in BAD_POSTS:
                status, reply, _ = post_raw(service, body)
                check(status == 400, "%s: status %d, %r" % (what, status, reply))
                check(field in reply.get("error", ""), "%s: the error names %s: %r" % (what, field, reply))
            for what, raw in BAD_BODIES:
                status, reply, _ = post_raw(service, raw)
                check(status == 400 and reply.get("error"), "%s: status %d, %r" % (what, status, reply))
            check(service.scores() == [], "nothing invalid is stored")

            # The edges that are allowed, and the name as stored: trimmed.
            good = [valid(name="  Ann  ", score=1, stage=1, difficulty="easy"),
                    valid(name="\u00e9" * 20, score=CEILING, stage=50),
                    valid(name="Zo\u00eb \U0001F41C", score=77, extra_field="ignored"),
                    # A visible character among blank-looking ones is a name.
                    valid(name="\u200bX\u00a0", score=5)]
            for body in good:
                status, reply, _ = post_raw(service, body)
                check(status == 201, "%r: %d %r" % (body, status, reply))
            names = [row["name"] for row in service.scores()]
            check(names == ["\u00e9" * 20, "Zo\u00eb \U0001F41C", "\u200bX\u00a0", "Ann"], "stored names: %r" % names)
        finally:
            service.stop()


def api_lists(kind):
    with Store(kind) as store:
        service = Service(store.url)
        try:
            posts = [("Ann", 500, 3, "easy"), ("Bob", 900, 12, "normal"), ("Cy", 500, 4, "normal"),
                     ("Di", 100, 1, "easy"), ("Ed", 900, 50, "easy"), ("Flo", 500, 2, "easy")]
            before = time.time()
            for name, score, stage, difficulty in posts:
                status, _ = service.post(name, score, stage, difficulty)
                check(status == 201, "post %s" % name)
            after = time.time()
            expected = ["Bob", "Ed", "Ann", "Cy", "Flo", "Di"]  # best first, equal scores in the order posted
            for period in ("all", "day"):
                status, body, headers = service.request("GET", "/v1/scores?period=%s&limit=100" % period)
                check(status == 200 and body["period"] == period, "%s: %d %r" % (period, status, body))
                check(headers.get("Content-Type") == "application/json", "JSON content type: %r" % headers)
                rows = body["scores"]
                check([row["name"] for row in rows] == expected, "%s order: %r" % (period, rows))
                # Scores taken on trust have no replay to link.
                check(all(set(row) == {"id", "name", "score", "extra", "when"} for row in rows), "fields: %r" % rows)
                check(rows[0]["score"] == 900 and rows[0]["extra"] == "Stage 12, Normal", "row 1: %r" % rows[0])
                check(rows[1]["extra"] == "Stage 50, Easy", "row 2: %r" % rows[1])
                for row in rows:
                    check(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", row["when"]), "when: %r" % row)
                    when = time.mktime(time.strptime(row["when"], "%Y-%m-%dT%H:%M:%SZ")) - time.timezone
                    check(before - 2 <= when <= after + 1, "when is the time posted, UTC: %r" % row)
                check([row["name"] for row in service.scores(period, 2)] == expected[:2], "limit 2")
            status, body, _ = service.request("GET", "/v1/scores")
            check(status == 200 and body["period"] == "all" and len(body["scores"]) == 6, "defaults: %r" % body)
            for query, field in [("period=week", "period"), ("period=", "period"), ("limit=0", "limit"),
                                 ("limit=101", "limit"), ("limit=abc", "limit"), ("limit=-1", "limit"),
                                 ("limit=1e2", "limit"), ("limit=%2010", "limit")]:
                status, body, _ = service.request("GET", "/v1/scores?" + query)
                check(status == 400 and field in body["error"], "%s: %d %r" % (query, status, body))
        finally:
            service.stop()


def api_ranks(kind):
    """Ranks against a plain count, across the tally's slot edges and with ties."""
    with Store(kind) as store:
        service = Service(store.url)
        try:
            scores = [255, 256, 511, 512, 65535, 65536, 65537, 131072, 9999999, CEILING, 1, 256, 65536,
                      300, 70000, 255, 1, CEILING, 65535, 257]
            posted = []
            for index, score in enumerate(scores):
                status, body = service.post("P%d" % index, score)
                check(status == 201, "post %d" % score)
                expected = 1 + sum(1 for earlier in posted if earlier >= score)
                check(body == {"rank_all": expected, "rank_day": expected},
                      "score %d after %r: %r, expected %d" % (score, posted, body, expected))
                posted.append(score)
            rows = service.scores(limit=100)
            check([row["score"] for row in rows] == sorted(scores, reverse=True), "the list agrees: %r" % rows)
        finally:
            service.stop()


def api_day_window(kind):
    """Scores of more than 24 hours ago leave the day's list and its ranks, not the all-time ones."""
    with Store(kind) as store:
        service = Service(store.url)
        try:
            check(service.post("Now", 400)[0] == 201, "first post")
            now_ms = int(time.time() * 1000)
            old = [("Old", 900, now_ms - 25 * 3600 * 1000), ("Edge", 800, now_ms - 24 * 3600 * 1000 - 60000),
                   ("Recent", 700, now_ms - 23 * 3600 * 1000), ("Inside", 600, now_ms - 24 * 3600 * 1000 + 60000),
                   # Half a minute either side of the window's start: counted row by row, not by tallies.
                   ("Gone", 670, now_ms - 24 * 3600 * 1000 - 30000), ("Near", 660, now_ms - 24 * 3600 * 1000 + 30000)]
            values = ", ".join("('%s', %d, 5, 'easy', %d, %d)" % (name, score, ms, ms // 3600000)
                               for name, score, ms in old)
            store.sql("INSERT INTO scores (name, score, stage, difficulty, posted_at, hour) VALUES %s;%s"
                      % (values, rebuild_tallies(now_ms)))
            day = [row["name"] for row in service.scores("day")]
            check(day == ["Recent", "Near", "Inside", "Now"], "the day's list: %r" % day)
            every = [row["name"] for row in service.scores("all")]
            check(every == ["Old", "Edge", "Recent", "Gone", "Near", "Inside", "Now"], "all time: %r" % every)
            status, body = service.post("New", 650)
            check(status == 201 and body == {"rank_all": 6, "rank_day": 3}, "ranks of 650: %r" % body)
        finally:
            service.stop()


def api_body_limits(kind):
    with Store(kind) as store:
        service = Service(store.url)
        try:
            # A score's post carries a replay: 256 KiB; every other route 4 KiB.
            body = '{"name": "Big", "score": 10, "stage": 2, "difficulty": "easy"}'
            exact = body[:-1] + " " * (262144 - len(body)) + "}"
            status, reply, _ = post_raw(service, exact.encode())
            check(status == 201, "a body of exactly 256 KiB is taken: %d %r" % (status, reply))
            status, reply, _ = post_raw(service, (exact[:-1] + " }").encode())
            check(status == 413 and "262144" in reply["error"], "256 KiB + 1 byte: %d %r" % (status, reply))
            status, reply, _ = service.request("POST", "/", "x" * 4097, {"Content-Type": "application/json"})
            check(status == 413 and "4096" in reply["error"], "4097 bytes to another route: %d %r" % (status, reply))
            # Without a length up front (chunked), the limit holds as the body comes in.
            connection = service.connection()
            connection.putrequest("POST", "/v1/scores")
            connection.putheader("Transfer-Encoding", "chunked")
            connection.putheader("Content-Type", "application/json")
            connection.endheaders()
            big = (body[:-1] + " " * 270000 + "}").encode()
            for start in range(0, len(big), 1000):
                piece = big[start:start + 1000]
                connection.send(b"%x\r\n%s\r\n" % (len(piece), piece))
            connection.send(b"0\r\n\r\n")
            response = connection.getresponse()
            check(response.status == 413, "a chunked body over 256 KiB: %d" % response.status)
            connection.close()
            check([row["name"] for row in service.scores()] == ["Big"], "only the good body was stored")
        finally:
            service.stop()


def api_rate_limit(kind):
    with Store(kind) as store:
        service = Service(store.url, rate_limit=3)
        try:
            statuses = [service.post("R%d" % i, 10 + i)[0] for i in range(3)]
            check(statuses == [201, 201, 201], "three posts a minute are allowed: %r" % statuses)
            status, body, headers = post_raw(service, valid())
            check(status == 429 and "error" in body, "the fourth: %d %r" % (status, body))
            check(1 <= int(headers.get("Retry-After", "0")) <= 60, "Retry-After: %r" % headers)
            check(len(service.scores()) == 3, "reads are not limited, and the refused post was not stored")
        finally:
            service.stop()


CASES = {"routes": api_routes, "validation": api_validation, "lists": api_lists, "ranks": api_ranks,
         "day_window": api_day_window, "body_limits": api_body_limits, "rate_limit": api_rate_limit}


def _bind(case, kind):
    return lambda: case(kind)


for _name, _case in CASES.items():
    for _kind in KINDS:
        globals()["test_%s_%s" % (_name, _kind)] = _bind(_case, _kind)
