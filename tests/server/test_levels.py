# test_levels.py -- levels shared through the service: posted with a replay that wins them, listed, played, moderated.
import base64
import json
import os
import subprocess
import tempfile

from scores_harness import Service, Store, Failure, check, binary

HERE = os.path.dirname(os.path.abspath(__file__))
DIVE = open(os.path.join(HERE, "levels", "dive.level"), encoding="utf-8").read()


def level_run(level_text, frames=None):
    """The replay (base64) of the level played by a straight dive from the root."""
    runner = os.environ.get("SNUFFLEWICK_LEVEL_RUN")
    if not runner:
        raise Failure("SNUFFLEWICK_LEVEL_RUN is not set")
    with tempfile.TemporaryDirectory(prefix="snuff-level-") as folder:
        level_path = os.path.join(folder, "x.level")
        out = os.path.join(folder, "x.snreplay")
        with open(level_path, "w", encoding="utf-8") as f:
            f.write(level_text)
        args = [runner, level_path, out] + (["--frames", str(frames)] if frames is not None else [])
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
        with open(out, "rb") as f:
            return base64.b64encode(f.read()).decode("ascii")


def page_text(service):
    connection = service.connection()
    try:
        connection.request("GET", "/")
        response = connection.getresponse()
        return response.status, response.read().decode("utf-8")
    finally:
        connection.close()


def map_rows(text):
    return [line for line in text.splitlines() if line.startswith("|")]


def with_cell(text, row, col, char):
    """The level with one map cell changed."""
    lines = text.splitlines(keepends=True)
    index = [i for i, line in enumerate(lines) if line.startswith("|")][row]
    line = lines[index]
    lines[index] = line[:col + 1] + char + line[col + 2:]
    return "".join(lines)


def level_post(name="Straight Down", author="Nubby", level=DIVE, replay=None):
    return {"name": name, "author": author, "level": level, "replay": replay}


def stored_levels(service):
    status, body, _ = service.request("GET", "/v1/levels?sort=new")
    check(status == 200, "GET /v1/levels gave %d: %r" % (status, body))
    return body["levels"]


def shared_level_round_trip(kind):
    replay = level_run(DIVE)
    with Store(kind) as store:
        db = store.url
        service = Service(db)
        try:
            status, body, _ = service.request("POST", "/v1/levels", level_post(replay=replay))
            check(status == 201 and isinstance(body.get("id"), int), "the post gave %d: %r" % (status, body))
            level_id = body["id"]
            for sort in ("new", "plays"):
                status, body, _ = service.request("GET", "/v1/levels?sort=%s&limit=5" % sort)
                check(status == 200 and body["sort"] == sort, "sort=%s gave %d: %r" % (sort, status, body))
                row = body["levels"][0]
                check((row["id"], row["name"], row["author"], row["plays"], row["best"]) ==
                      (level_id, "Straight Down", "Nubby", 0, 0), "the listed level: %r" % row)
            status, body, _ = service.request("GET", "/v1/levels/%d" % level_id)
            check(status == 200 and body["level"] == DIVE, "the download gave %d: %r" % (status, body))

            status, body, _ = service.request("POST", "/v1/levels/%d/scores" % level_id,
                                              {"name": "Ann", "replay": replay})
            check(status == 201 and body["rank"] == 1 and body["score"] > 0, "the score gave %d: %r" % (status, body))
            points = body["score"]
            status, body, _ = service.request("GET", "/v1/levels/%d/scores" % level_id)
            check(status == 200 and [(s["name"], s["score"], s["difficulty"]) for s in body["scores"]] ==
                  [("Ann", points, "normal")], "the level's scores: %r" % body)
            row = stored_levels(service)[0]
            check((row["plays"], row["best"]) == (1, points), "plays and best after a score: %r" % row)
            status, page = page_text(service)
            check(status == 200 and "Newest Shared Levels" in page and "Straight Down" in page,
                  "the page does not list the level")

            def admin(*args):
                return subprocess.run([binary(), "admin", "--db", db] + list(args), capture_output=True, text=True)

            listed = admin("list-levels")
            check(listed.returncode == 0 and "Straight Down" in listed.stdout, "list-levels: %r" % (listed,))
            check(admin("hide-level", str(level_id)).returncode == 0, "hide-level failed")
            check(stored_levels(service) == [], "a hidden level is still listed")
            for path in ("/v1/levels/%d" % level_id, "/v1/levels/%d/scores" % level_id):
                status, body, _ = service.request("GET", path)
                check(status == 404, "GET %s of a hidden level gave %d" % (path, status))
            status, page = page_text(service)
            check("Straight Down" not in page, "the page still shows a hidden level")
            check(admin("hide-level", "999").returncode == 1, "hiding a level that is not there succeeded")
            check(admin("unhide-level", str(level_id)).returncode == 0, "unhide-level failed")
            check([row["id"] for row in stored_levels(service)] == [level_id], "an unhidden level is not back")
        finally:
            service.stop()
        # The tables are made on first start and kept: a second start finds the level.
        service = Service(db)
        try:
            check(len(stored_levels(service)) == 1, "the level is gone after a restart")
        finally:
            service.stop()


def test_a_shared_level_is_listed_downloaded_played_and_moderated_sqlite():
    shared_level_round_trip("sqlite")


def test_a_shared_level_is_listed_downloaded_played_and_moderated_postgresql():
    shared_level_round_trip("postgresql")


def bad_level_cases():
    rows = map_rows(DIVE)
    short_row = DIVE.replace(rows[7], rows[7][:-2] + "|", 1)
    queen_two = with_cell(with_cell(with_cell(with_cell(DIVE, 10, 5, "Q"), 10, 6, "Q"), 11, 5, "Q"), 11, 6, "Q")
    return [
        # (what, level text, status, words the reason must hold)
        ("a row too short", short_row, 422, "has 49 cells, not 50"),
        ("an unknown character", with_cell(DIVE, 12, 3, "z"), 422, "level:14:5"),
        ("two queens", queen_two, 422, "queen"),
        ("no root", with_cell(DIVE, 0, 24, "X"), 422, "root"),
        ("binary bytes", DIVE.replace("bonus 30", "bonus \u0000\u0001\u00ff"), 422, "level:"),
        ("no header", DIVE.replace("snufflewick level 1\n", ""), 422, "level:1:"),
        ("empty", "", 422, "level"),
    ]


def test_bad_levels_are_refused_with_the_reason_and_nothing_stored():
    replay = level_run(DIVE)
    with tempfile.TemporaryDirectory(prefix="snuff-levels-") as folder:
        service = Service("sqlite:" + os.path.join(folder, "scores.sqlite"))
        try:
            for what, text, wanted, words in bad_level_cases():
                status, body, _ = service.request("POST", "/v1/levels", level_post(level=text, replay=replay))
                check(status == wanted and words in body["error"],
                      "%s: %d %r, wanted %d naming %r" % (what, status, body, wanted, words))
            # Ten megabytes, sent without a length up front: the limit holds as they come in.
            huge = json.dumps(level_post(level=DIVE + "#" * (10 << 20), replay=replay)).encode()
            connection = service.connection(timeout=60)
            connection.putrequest("POST", "/v1/levels")
            connection.putheader("Transfer-Encoding", "chunked")
            connection.putheader("Content-Type", "application/json")
            connection.endheaders()
            for start in range(0, len(huge), 1 << 16):
                piece = huge[start:start + (1 << 16)]
                connection.send(b"%x\r\n%s\r\n" % (len(piece), piece))
            connection.send(b"0\r\n\r\n")
            response = connection.getresponse()
            reason = json.loads(response.read())["error"]
            connection.close()
            check(response.status == 413 and str(384 * 1024) in reason, "a 10 MB level: %d %r" % (response.status, reason))
            bad_fields = [
                ("no author", {k: v for k, v in level_post(replay=replay).items() if k != "author"}, "author"),
                ("an empty name", level_post(name="  ", replay=replay), "name"),
                ("an author too long", level_post(author="x" * 21, replay=replay), "author"),
                ("a level that is no string", level_post(level=12, replay=replay), "level"),
                ("no replay", level_post(replay=""), "replay"),
                ("a replay that is no base64", level_post(replay="not base64!"), "base64"),
            ]
            for what, post, words in bad_fields:
                status, body, _ = service.request("POST", "/v1/levels", post)
                check(status == 400 and words in body["error"], "%s: %d %r" % (what, status, body))
            status, body, _ = service.request("POST", "/v1/levels", "name=x",
                                              {"Content-Type": "application/x-www-form-urlencoded"})
            check(status == 415, "a form post gave %d" % status)
            check(stored_levels(service) == [], "a refused level was stored")
        finally:
            service.stop()


def test_a_level_and_a_replay_that_do_not_match_are_refused():
    other = with_cell(DIVE, 20, 10, "$")  # another map: the dive's replay was not played on it
    dive_replay = level_run(DIVE)
    cases = [
        ("the replay of another map", level_post(level=other, replay=dive_replay), "another map"),
        ("a replay left before the queen", level_post(replay=level_run(DIVE, frames=3)), "does not win"),
        ("bytes that are no replay", level_post(replay=base64.b64encode(b"hello there").decode()), "replay"),
        ("a replay cut short", level_post(replay=dive_replay[:len(dive_replay) // 2]), "replay"),
    ]
    with tempfile.TemporaryDirectory(prefix="snuff-levels-") as folder:
        service = Service("sqlite:" + os.path.join(folder, "scores.sqlite"))
        try:
            for what, post, words in cases:
                status, body, _ = service.request("POST", "/v1/levels", post)
                check(status in (400, 422) and words in body["error"], "%s: %d %r" % (what, status, body))
            check(stored_levels(service) == [], "a level with a replay that does not win it was stored")
            # A score must be a game of the level it is posted to.
            status, body, _ = service.request("POST", "/v1/levels", level_post(level=other, replay=level_run(other)))
            check(status == 201, "the other level gave %d: %r" % (status, body))
            status, body, _ = service.request("POST", "/v1/levels/%d/scores" % body["id"],
                                              {"name": "Ann", "replay": dive_replay})
            check(status == 422 and "another map" in body["error"], "a score of another level: %d %r" % (status, body))
            check(stored_levels(service)[0]["plays"] == 0, "a refused score counted as a play")
        finally:
            service.stop()


def test_level_requests_that_are_wrong_get_a_clear_answer():
    with tempfile.TemporaryDirectory(prefix="snuff-levels-") as folder:
        service = Service("sqlite:" + os.path.join(folder, "scores.sqlite"))
        try:
            cases = [
                ("GET", "/v1/levels?sort=best", 400, "sort"),
                ("GET", "/v1/levels?limit=0", 400, "limit"),
                ("GET", "/v1/levels?limit=101", 400, "limit"),
                ("GET", "/v1/levels/7", 404, "7"),
                ("GET", "/v1/levels/7/scores", 404, "7"),
                ("GET", "/v1/levels/abc", 404, "no such resource"),
                ("GET", "/v1/levels/7/plays", 404, "no such resource"),
                ("DELETE", "/v1/levels", 405, "method"),
                ("POST", "/v1/levels/7", 405, "method"),
            ]
            for method, path, wanted, words in cases:
                status, body, _ = service.request(method, path)
                check(status == wanted and words in body["error"], "%s %s: %d %r" % (method, path, status, body))
            status, body, _ = service.request("POST", "/v1/levels/7/scores", {"name": "Ann", "replay": "AAAA"})
            check(status == 404, "a score for a level that is not there gave %d" % status)
        finally:
            service.stop()


def test_level_posts_share_the_networks_rate_limit():
    replay = level_run(DIVE)
    with tempfile.TemporaryDirectory(prefix="snuff-levels-") as folder:
        service = Service("sqlite:" + os.path.join(folder, "scores.sqlite"), rate_limit=2)
        try:
            check(service.post("Ann", 100)[0] == 201, "the first score was refused")
            status, body, _ = service.request("POST", "/v1/levels", level_post(replay=replay))
            check(status == 201, "the first level was refused: %d %r" % (status, body))
            status, body, headers = service.request("POST", "/v1/levels", level_post(replay=replay))
            check(status == 429 and int(headers.get("Retry-After", "0")) > 0, "the third post gave %d" % status)
            check(len(stored_levels(service)) == 1, "a level over the limit was stored")
        finally:
            service.stop()
