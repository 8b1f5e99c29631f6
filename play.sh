#!/usr/bin/env bash
# play.sh -- installs what is missing, builds the game into build/ and starts it from data/.
#
# The online high scores work out of the box: when the settings' "score_server"
# names this machine (the first-run default http://127.0.0.1:8737) and nothing
# answers there, a local snufflewick-scores runs beside the game, keeping its
# scores in data/scores.sqlite, and stops when the game ends.
set -euo pipefail
cd "$(dirname "$0")"

tools/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target snufflewick snufflewick-scores -j"$(nproc)"

SERVICE=build/snufflewick-scores

# A first settings file limits the frames to the display's refresh rate (60
# where SDL knows none), so the game idles cool; the program's own default is
# no limit. A file that is there already is the player's and is left alone.
if [ ! -e data/Grubbin.ini ]; then
  rate=$(cd data && ../build/snufflewick --refresh-rate 2>/dev/null) || rate=
  [[ $rate =~ ^[1-9][0-9]{0,3}$ ]] || rate=60
  printf '[settings]\r\nframe_limit=%s\r\n' "$rate" >data/Grubbin.ini
fi

# "HOST PORT" of a score service this script may start, from the settings
# file, or nothing: no service wanted, or one elsewhere. Only a loopback
# address with a plain port is taken, so the settings file can never put
# anything else on the service's command line.
local_score_server() {
  /usr/bin/python3 - "$@" <<'EOF'
import re, sys, urllib.parse

value = "http://127.0.0.1:8737"  # the game's own default
section = None
try:
    with open("data/Grubbin.ini", "rb") as f:
        lines = f.read().decode("latin-1").split("\n")
except OSError:
    lines = []
# Read as the game reads it: ';' starts a comment, names ignore letter case.
for line in lines:
    line = line.split(";", 1)[0].strip(" \t\r\n\v\f")
    if not line:
        continue
    if line.startswith("["):
        section = line[1:-1].strip(" \t\r\n\v\f").lower()
    elif "=" in line:
        section = "" if section is None else section
        key, _, rest = line.partition("=")
        if section == "settings" and key.strip(" \t\r\n\v\f").lower() == "score_server":
            value = rest.strip(" \t\r\n\v\f")
value = value.strip(" \t")
if not value:
    sys.exit(0)
url = urllib.parse.urlsplit(value)
host = (url.hostname or "").lower()
try:
    port = 80 if url.port is None else url.port
except ValueError:
    sys.exit(0)
if url.scheme != "http" or url.path not in ("", "/") or not 1 <= port <= 65535:
    sys.exit(0)
if host == "localhost" or re.fullmatch(r"127(\.\d{1,3}){3}", host):
    print("127.0.0.1" if host == "localhost" else host, port)
elif host == "::1":
    print("[::1]", port)
EOF
}

# Whether a score service answers its health check at http://HOST:PORT.
service_answers() {
  /usr/bin/python3 - "$1" "$2" <<'EOF'
import sys, urllib.request
try:
    with urllib.request.urlopen("http://%s:%s/v1/health" % (sys.argv[1], sys.argv[2]), timeout=1) as answer:
        sys.exit(0 if answer.status == 200 else 1)
except Exception:
    sys.exit(1)
EOF
}

service_pid=""
stop_service() {
  if [ -n "$service_pid" ]; then
    kill -TERM "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
    service_pid=""
  fi
}

read -r host port < <(local_score_server) || true
if [ -n "${host:-}" ] && ! service_answers "$host" "$port"; then
  if [ -x "$SERVICE" ]; then
    trap stop_service EXIT
    trap 'exit 130' INT TERM
    "$SERVICE" --listen "$host:$port" --db sqlite:data/scores.sqlite </dev/null 2>>data/scores.log &
    service_pid=$!
    for _ in $(seq 50); do  # up to 10 s for a first start that creates the database
      if service_answers "$host" "$port"; then break; fi
      if ! kill -0 "$service_pid" 2>/dev/null; then
        echo "The local score service did not start (see data/scores.log); the online scores are off." >&2
        service_pid=""
        break
      fi
      sleep 0.2
    done
  else
    echo "No $SERVICE to start: the online scores are off." >&2
  fi
fi

if [ -z "$service_pid" ]; then
  cd data
  exec ../build/snufflewick
fi
status=0
(cd data && exec ../build/snufflewick) || status=$?
exit "$status"
