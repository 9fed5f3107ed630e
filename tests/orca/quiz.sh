#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays a quiz with the real screen reader and checks what it said.
#
#   tests/orca/quiz.sh [BUILD_DIR] [OUT_DIR]
#
# Starts, privately: an X server (Xvfb) with a window manager, a session bus,
# the accessibility bus, Orca (speaking through speech-dispatcher and
# espeak-ng into a null audio driver, with its debug log on) and the game
# from BUILD_DIR (default build/release) in a fresh folder. A child then
# picks a profile, starts Level 1 Beginner and answers eight questions, each
# 3 s after it appears (asking where it is on the fourth and for the time
# left with T on the sixth), surrenders and hears the results; then
# zelvaro-progress opens the same file and a grown-up Tabs to the child's
# sentences. speech_check.py replays Orca's speech from its log and fails the
# run when a question is read more than once, heard more than 1.5 s after it
# appears, the score is not spoken, or no sentence of zelvaro-progress is
# heard whole. OUT_DIR keeps the logs and transcript.txt.
#
# Needs the packages of `scripts/install-deps.sh --orca`. Orca waits while
# another Orca of the same user runs: one run at a time.
set -u
HERE="$(cd "$(dirname "$0")" && pwd)"
BUILD="$(realpath "${1:-build/release}")"
OUT="${2:-$(mktemp -d "${TMPDIR:-/tmp}/zelvaro-orca.XXXXXX")}"
mkdir -p "$OUT"
OUT="$(realpath "$OUT")"
export HERE BUILD OUT

if [ "${ORCA_INNER:-0}" != 1 ]; then
    [ -x "$BUILD/zelvaro" ] || { echo "no game at $BUILD/zelvaro" >&2; exit 2; }
    mkdir -p "$OUT"/{home/.config,run,prefs,app}
    chmod 700 "$OUT/run"
    # speech-dispatcher reads its settings from the private home: espeak-ng
    # into libao's null driver, so no sound card or sound server is needed.
    cp -r /etc/speech-dispatcher "$OUT/home/.config/"
    echo 'AudioOutputMethod "libao"' >> "$OUT/home/.config/speech-dispatcher/speechd.conf"
    echo 'default_driver=null' > "$OUT/home/.libao"
    # A free display number.
    disp=90
    while [ -e "/tmp/.X11-unix/X$disp" ] || [ -e "/tmp/.X$disp-lock" ]; do disp=$((disp + 1)); done
    Xvfb ":$disp" -screen 0 1280x800x24 -nolisten tcp > "$OUT/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$disp" ] && break; sleep 0.1; done
    HOME="$OUT/home" XDG_RUNTIME_DIR="$OUT/run" XDG_CONFIG_HOME="$OUT/home/.config" \
        XDG_DATA_HOME="$OUT/home/.local/share" XDG_CACHE_HOME="$OUT/home/.cache" \
        DISPLAY=":$disp" ORCA_INNER=1 dbus-run-session -- "$0" "$BUILD" "$OUT" \
        > "$OUT/session.log" 2>&1
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    /usr/bin/python3 "$HERE/speech_check.py" "$OUT"
    status=$?
    echo "logs and transcript: $OUT"
    exit $status
fi

# ---- inside the private session bus ----
pids=()
mark() { echo "$(date +%H:%M:%S.%6N) $*" >> "$OUT/keys.log"; }
key() { mark "KEY $1"; xdotool key --clearmodifiers "$1"; }
probe() { /usr/bin/python3 "$HERE/probe.py" "$@" 2>> "$OUT/probe.log"; }

/usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 > "$OUT/atspi.log" 2>&1 &
pids+=($!)
sleep 1
openbox > "$OUT/openbox.log" 2>&1 &
pids+=($!)
/usr/bin/python3 "$HERE/orca_flushed.py" -u "$OUT/prefs" --debug-file="$OUT/orca-debug.out" \
    > "$OUT/orca.log" 2>&1 &
orca=$!
pids+=($orca)
for _ in $(seq 100); do grep -q "SPEECH OUTPUT" "$OUT/orca-debug.out" 2>/dev/null && break; sleep 0.2; done
sleep 2

cd "$OUT/app" || exit 1
sqlite3 kelvora_data.db \
    "CREATE TABLE players (id INTEGER PRIMARY KEY, name TEXT UNIQUE, age INTEGER, grade TEXT);
     INSERT INTO players (name, age, grade) VALUES ('Aina', 7, 'Darjah 1'), ('Budi', 9, 'Darjah 3');
     CREATE TABLE scoreboard (id INTEGER PRIMARY KEY, name TEXT, age INTEGER, score INTEGER,
         level INTEGER, difficulty TEXT, time_stamp TEXT, date_stamp TEXT, status TEXT);
     INSERT INTO scoreboard (name, age, score, level, difficulty, time_stamp, date_stamp, status)
         VALUES ('Budi', 9, 300, 2, 'intermediate', '10:15', '03 Mar 2025', 'FINISHED'),
                ('Aina', 7, 120, 1, 'beginner', '09:05', '02 Mar 2025', 'FINISHED');"
"$BUILD/zelvaro" > "$OUT/game.log" 2>&1 &
game=$!
pids+=($game)
window=$(xdotool search --sync --name "Primary School Zelvaro Game" | head -1)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 3

mark "STEP home: Tab to the profile Aina (Down once on the leaderboard), Space"
for _ in $(seq 10); do
    key Tab
    sleep 0.8
    case "$(probe focused)" in
        *"Rank 1,"*) key Down; sleep 1.5 ;;
        *Aina*) break ;;
    esac
done
key space
sleep 3
mark "STEP level menu: Space on the focused first difficulty"
mark "NOTE focused: $(probe focused)"
key space
for question in 1 2 3 4 5 6 7 8; do
    case $question in
        # Where am I (Orca's keypad Enter) and the game's T, each 1.5 s in.
        4) sleep 1.5; mark "STEP question 4: where am I"; key KP_Enter; sleep 1.5 ;;
        6) sleep 1.5; mark "STEP question 6: T, the seconds left"; key t; sleep 1.5 ;;
        *) sleep 3 ;;
    esac
    mark "STEP question $question: the right key 3 s after it appears"
    key "$(probe answer)"
    # One second of feedback, then the next question.
    [ $question -lt 8 ] && sleep 1
done
sleep 1
mark "STEP Escape, Return = yes: the results screen"
key Escape
sleep 1.5
key Return
sleep 6
kill "$game" 2>/dev/null
wait "$game" 2>/dev/null

# zelvaro-progress on the same file: Tab until the chosen child's sentences
# have the focus, then let them be read whole.
mark "STEP progress: Tab to the sentences of the child shown"
"$BUILD/zelvaro-progress" "$OUT/app/kelvora_data.db" > "$OUT/progress.log" 2>&1 &
progress=$!
pids+=($progress)
window=$(xdotool search --sync --name "Zelvaro Progress" | head -1)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 3
for _ in $(seq 12); do
    key Tab
    sleep 1
    case "$(PROBE_APP=zelvaro-progress probe focused)" in
        *"How the child is doing"*) break ;;
    esac
done
mark "NOTE focused: $(PROBE_APP=zelvaro-progress probe focused)"
sleep 8
mark "END"

kill "$progress" 2>/dev/null
sleep 1
kill "$orca" 2>/dev/null
for _ in 1 2 3 4 5 6; do kill -0 "$orca" 2>/dev/null || break; sleep 0.5; done
kill -9 "$orca" 2>/dev/null
for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
# Orca's client started speech-dispatcher in this session.
sd=$(cat "$OUT/run/speech-dispatcher/pid/speech-dispatcher.pid" 2>/dev/null)
[ -n "$sd" ] && kill "$sd" 2>/dev/null
wait 2>/dev/null
exit 0
