#!/bin/sh
# A batch of 300 intervals near 10^9 against the floor of its disk: the same
# 300 files written and synced by sync_floor as its runs write them, as many
# at once as the batch's runs. Each pair runs one right after the other, so
# that a machine whose load moves, as a shared one's does, weighs on both
# alike; the median and the spread of the pairs' ratios, batch over floor.
# ZORLANDA_FLOOR_PAIRS gives the pairs (9 unless given),
# ZORLANDA_FLOOR_PARALLEL the runs and threads at once (8 unless given).
# Usage: sync_floor_bench.sh PROGRAM SYNC_FLOOR [FOLDER]
# The folders are made in FOLDER (the current one unless given), which must
# lie on the disk to measure, and removed at the end; they hold 6 GB while
# they last, and sync_floor holds 3 GB of memory.
set -eu

program=$(realpath "$1")
floor=$(realpath "$2")
work=$(mktemp -d -p "$(realpath "${3:-.}")" sync-floor-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
pairs=${ZORLANDA_FLOOR_PAIRS:-9}
parallel=${ZORLANDA_FLOOR_PARALLEL:-8}

now() { date +%s.%N; }

# The first million's prime file, which runs above it read, from a batch of
# one interval.
mkdir "$work/batch"
cd "$work/batch"
"$program" --intervalli 1 > /dev/null 2>&1
for pair in $(seq "$pairs"); do
    find . -maxdepth 1 -name 'Zorlanda*.txt' ! -name Zorlanda0.txt -delete
    printf %s 999000000 > ultimo.txt
    load=$(cut -d ' ' -f 1 /proc/loadavg)
    start=$(now)
    "$program" --intervalli 300 --paralleli "$parallel" > /dev/null 2>&1
    end=$(now)
    rm -rf "$work/floor"
    floored=$("$floor" "$work/batch" "$work/floor" "$parallel")
    echo "$(awk "BEGIN { print ($end - $start) / $floored }") $(awk "BEGIN { print $end - $start }") $floored $load"
done > "$work/measured"
sort -n "$work/measured" > "$work/pairs"

middle=$(sed -n "$(((pairs + 1) / 2))p" "$work/pairs")
set -- $middle
printf 'a batch of 300 intervals near 10^9, --paralleli %d, over sync_floor writing its files: median %.2f (%.1f s against %.1f s), ' \
    "$parallel" "$1" "$2" "$3"
printf 'lowest %.2f, highest %.2f, %d pairs, 1-minute load %s to %s\n' \
    "$(head -n 1 "$work/pairs" | cut -d ' ' -f 1)" "$(tail -n 1 "$work/pairs" | cut -d ' ' -f 1)" "$pairs" \
    "$(cut -d ' ' -f 4 "$work/pairs" | sort -n | head -n 1)" "$(cut -d ' ' -f 4 "$work/pairs" | sort -n | tail -n 1)"
