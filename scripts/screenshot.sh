#!/usr/bin/env bash
# Takes the README's screenshot: the program on a virtual screen under a
# window manager, the progress window open while runs work.
#   scripts/screenshot.sh [file]    (docs/screenshot.png when none is given)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshot.png}")

scripts/install-deps.sh screenshot
make program

scratch=$(mktemp -d)
pids=()
cleanup() {
    kill "${pids[@]}" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
pids+=($!)
until [ -s "$scratch/display" ]; do sleep 0.1; done
export DISPLAY=":$(cat "$scratch/display")"
openbox >/dev/null 2>&1 &
pids+=($!)
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do sleep 0.1; done

# A run takes milliseconds. The program shares one processor with a busy
# loop, at the lowest priority, so that its runs last long enough to be
# seen working.
taskset -c 0 sh -c 'while :; do :; done' &
pids+=($!)
mkdir "$scratch/work"
program=$PWD/build/bin/generatore_zorlanda
(cd "$scratch/work" && exec taskset -c 0 nice -n 19 "$program") &
pids+=($!)
window=$(xdotool search --sync --onlyvisible --name "GENERATORE ZORLANDA" | head -n 1)
xdotool windowactivate --sync "$window"

# Opens the File menu and takes the item that the key picks.
file() {
    xdotool key alt+f
    sleep 0.5
    xdotool key "$1"
    sleep 0.5
}

file a                       # Visualizza Avanzamento
file Return                  # NuovoIntervallo1: the first run, which bootstraps
until [ -e "$scratch/work/Zorlanda0.txt" ]; do sleep 0.1; done

# Two more runs, and a shot while they work: it counts when the run that
# claimed the last interval has not written its file after it.
for attempt in 1 2 3; do
    file Return
    file Return
    sleep 1
    import -frame -window "$window" "$scratch/shot.png"
    last=$(cat "$scratch/work/ultimo.txt")
    if [ ! -e "$scratch/work/Zorlanda$((last - 999999)).txt" ]; then
        cp "$scratch/shot.png" "$out"
        echo "Screenshot in $out"
        exit 0
    fi
done
echo "error: every shot came after the runs had ended" >&2
exit 1
