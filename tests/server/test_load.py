# test_load.py -- a short run of bench/scores/attack_bench.py: one address attacks, a player on another is served.
import os
import sys

from scores_harness import Store, check

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench", "scores"))
import attack_bench  # noqa: E402


def test_one_address_attacking_leaves_another_served():
    """2,000 slow connections and 200 posts a second from one address for 8 s (the bench runs 20,000 and
    1,000 for 30 s); the player's reads and posts all succeed. Latencies are printed, not judged."""
    with Store("sqlite") as store:
        player, attacker, log = attack_bench.run(store.url, slow=2000, posts_per_second=200, seconds=8)
    attack_bench.report(player, attacker, 8)
    check(player["latencies"] and player["errors"] == 0, "every read of the player was answered: %r"
          % {key: value for key, value in player.items() if key != "latencies"})
    check(set(player["posts"]) == {201}, "every post of the player was stored: %r" % player["posts"])
    check(attacker.get("slow closed at once", 0) > 1000, "the attacker's connections past its cap were closed: %r"
          % attacker)
    check(attacker.get("post 201", 0) <= 30, "and its posts held to the rate limit: %r" % attacker)
    check("127.0.0.2 - - connection refused: too many connections from this address" in log, "the log says so")
