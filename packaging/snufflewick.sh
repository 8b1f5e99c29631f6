#!/bin/bash
# snufflewick -- starts the installed game in the player's own folder.
#
# The game reads its pictures and sounds from its working directory and keeps
# its settings and high scores (Grubbin.ini) there. So each player gets a
# folder of their own under the XDG data folder, holding links to the shared,
# read-only game data and their own Grubbin.ini, and the game runs in it.
set -u

GAME=@SNUFFLEWICK_PROGRAM@
DATA=@SNUFFLEWICK_DATA@
FIRST_RUN=@SNUFFLEWICK_FIRST_RUN@
SETTINGS=Grubbin.ini
LOG=last-run.log
SCORES=/usr/bin/snufflewick-scores
DEFAULT_SCORE_SERVER=http://127.0.0.1:8737

# Says why the game cannot start: on the terminal, and in a dialog when there
# is no terminal to read it on (started from a desktop menu).
report() {
    printf 'snufflewick: %s\n' "$1" >&2
    if [ -t 2 ] || [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        return
    fi
    if command -v zenity >/dev/null 2>&1; then
        # Its status only says how the dialog was closed.
        zenity --error --title=Snufflewick --no-markup --text="$1" >/dev/null 2>&1
        return
    fi
    if command -v xmessage >/dev/null 2>&1; then
        printf '%s\n' "$1" | xmessage -title Snufflewick -center -file - >/dev/null 2>&1
    fi
}

fail() {
    report "$1"
    exit 1
}

player_folder() {
    base=${XDG_DATA_HOME:-}
    case $base in
    /*) ;;
    *)  # unset, empty or relative: the XDG default
        [ -n "${HOME:-}" ] || fail "HOME is not set, so there is no folder to keep your settings in."
        base=$HOME/.local/share ;;
    esac
    printf '%s/snufflewick' "$base"
}

# Names the first piece of the shared game data that this user cannot read
# (or, for a folder, open), and nothing when every piece can be read.
unreadable_data() {
    find "$DATA" \( -type d \( ! -readable -o ! -executable \) -o ! -type d ! -readable \) -print -quit 2>/dev/null
}

# Links every piece of the game data into the player's folder; links the
# package no longer ships are taken away, once every piece is linked, so a
# failure never takes away a link. The player's own files are kept.
link_data() {
    for path in "$DATA"/*; do
        [ -e "$path" ] || continue  # an empty folder leaves the pattern itself
        name=${path##*/}
        [ "$path" = "$FIRST_RUN" ] && continue
        if [ -L "$name" ] || [ ! -e "$name" ]; then
            ln -sfn "$path" "$name" || return 1
        fi
    done
    for name in * .[!.]*; do
        [ -L "$name" ] && [ ! -e "$name" ] || continue
        case $(readlink "$name") in
        "$DATA"/*) rm -f "$name" ;;
        esac
    done
    return 0
}

# The value of a [settings] key in the player's Grubbin.ini, as the game reads
# it (names in any letter case, a ';' starts a comment); status 1 when unset.
setting() {
    awk -v key="$1" '
        { sub(/;.*/, ""); gsub(/^[ \t\r]+|[ \t\r]+$/, "") }
        /^\[/ { section = tolower(substr($0, 2, length($0) - 2)); gsub(/^[ \t]+|[ \t]+$/, "", section); next }
        section == "settings" && index($0, "=") {
            name = substr($0, 1, index($0, "=") - 1); gsub(/[ \t]+$/, "", name)
            if (tolower(name) == key) { value = substr($0, index($0, "=") + 1); gsub(/^[ \t]+/, "", value); found = 1 }
        }
        END { if (found) print value; exit !found }' "$SETTINGS" 2>/dev/null
}

# When the game's score server is this machine and nothing answers there, a
# score service of the player's own runs beside the game, keeping its scores
# next to the player's settings; it stops when the game ends.
SERVICE_PID=
start_score_service() {
    [ -x "$SCORES" ] || return 0
    local url
    url=$(setting score_server) || url=$DEFAULT_SCORE_SERVER
    local address=${url#http://}
    address=${address%%/*}
    case $address in
    127.0.0.1:[0-9]*|localhost:[0-9]*) ;;
    *) return 0 ;;
    esac
    local port=${address##*:}
    [[ $port =~ ^[0-9]+$ ]] || return 0
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        return 0  # something answers there already
    fi
    "$SCORES" --listen "127.0.0.1:$port" --db "sqlite:$FOLDER/scores.sqlite" </dev/null >>scores.log 2>&1 &
    SERVICE_PID=$!
}

stop_score_service() {
    [ -n "$SERVICE_PID" ] || return 0
    kill -TERM "$SERVICE_PID" 2>/dev/null
    wait "$SERVICE_PID" 2>/dev/null
}

[ -x "$GAME" ] || fail "the game program $GAME is missing: reinstall the snufflewick package."
[ -d "$DATA" ] || fail "the game data folder $DATA is missing: reinstall the snufflewick-data package."
unreadable=$(unreadable_data)
[ -z "$unreadable" ] || fail "cannot read the game data: $unreadable is not readable for you (user $(id -un 2>/dev/null || id -u)). \
Ask your administrator to make the game data readable for everyone (chmod -R a+rX $DATA), or reinstall the snufflewick-data package."

# A file named on the command line (a replay from the file manager, a level)
# is named from where the game was started: made absolute before the launcher
# moves into the player's folder.
args=()
names_file=0
for arg in "$@"; do
    if [ "$names_file" = 1 ] && [ -n "$arg" ] && [[ $arg != /* ]]; then
        arg="$PWD/$arg"
    elif [[ $arg =~ ^--(replay|edit|level)=(.+)$ ]] && [[ ${BASH_REMATCH[2]} != /* ]]; then
        arg="--${BASH_REMATCH[1]}=$PWD/${BASH_REMATCH[2]}"
    fi
    case $arg in --replay | --edit | --level) names_file=1 ;; *) names_file=0 ;; esac
    args+=("$arg")
done
set -- ${args[@]+"${args[@]}"}

FOLDER=$(player_folder) || exit 1
error=$(mkdir -p "$FOLDER" 2>&1) || fail "cannot make the folder for your settings, $FOLDER: ${error#mkdir: }"
cd "$FOLDER" 2>/dev/null || fail "cannot open the folder for your settings, $FOLDER."
[ -w . ] || fail "cannot write in the folder for your settings, $FOLDER: it is not yours to change."
link_data 2>/dev/null || fail "cannot put the game data into $FOLDER: is the disk full?"
if [ ! -e "$SETTINGS" ] && [ -r "$FIRST_RUN" ]; then
    cp "$FIRST_RUN" "$SETTINGS" 2>/dev/null || fail "cannot write your first settings file into $FOLDER."
    # The first frame limit is the display's refresh rate where SDL knows it.
    rate=$("$GAME" --refresh-rate 2>/dev/null) || rate=
    if [[ $rate =~ ^[1-9][0-9]{0,3}$ ]]; then
        sed -i "s/^frame_limit=[0-9]*/frame_limit=$rate/" "$SETTINGS" 2>/dev/null
    fi
fi

start_score_service
if [ -t 2 ]; then
    # From a terminal the game's own messages are read there.
    "$GAME" "$@"
    status=$?
    stop_score_service
    exit "$status"
fi
"$GAME" "$@" >"$LOG" 2>&1
status=$?
stop_score_service
if [ "$status" -ne 0 ]; then
    # The game's last words, without the console prompt a failure ends with.
    message=$(grep -v -e '^Press any key to exit$' -e '^[[:space:]]*$' "$LOG" | tail -n 6)
    report "Snufflewick stopped (status $status). ${message:-It gave no reason.}
The whole output is in $FOLDER/$LOG."
fi
exit "$status"
