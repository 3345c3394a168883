#!/bin/sh
# Batches against the disk they write to, with the default settings:
#   - a folder filled from empty to 10^9 (1000 intervals): its wall time;
#   - the check of that folder, --verifica --paralleli 2: its wall time, with
#     the cache dropped first when run as root;
#   - --stato of a folder of 10,000 list files: the median wall time of 5;
#   - batches of 40 intervals near 10^10, each in a pair with dd copying the
#     batch's files one by one with conv=fsync, as the batch syncs each of
#     its own: the batch's bytes per second as a share of dd's on the same
#     disk at the same time, the minimum and the median of the pairs.
# Usage: batch_bench.sh PROGRAM [FOLDER]
# The folders are made in FOLDER (the current one unless given), which must
# lie on the disk to measure, and removed at the end; the first holds
# 9.6 GB while it lasts.
set -eu

program=$(realpath "$1")
work=$(mktemp -d -p "$(realpath "${2:-.}")" batch-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
pairs=5

now() { date +%s.%N; }

# --stato reads names, sizes and times alone: empty files stand in for the
# list files.
mkdir "$work/status"
cd "$work/status"
seq 1 10000 | awk '{ print "Zorlanda" $1 "000001.txt" }' | xargs touch
printf %s 10001000000 > ultimo.txt
status=$(for run in 1 2 3 4 5; do
    start=$(now)
    "$program" --stato > /dev/null
    end=$(now)
    awk "BEGIN { print $end - $start }"
done | sort -n | sed -n 3p)
cd "$work"
rm -rf "$work/status"

mkdir "$work/fill"
cd "$work/fill"
start=$(now)
"$program" --intervalli 1000 2>/dev/null
end=$(now)
fill=$(awk "BEGIN { print $end - $start }")
filled=$(find . -type f -printf '%s\n' | awk '{ bytes += $1 } END { print bytes }')

# Without root the cache stays, but it holds little of the folder: each run
# gives back the memory of its file once synced.
cache=warm
if [ "$(id -u)" = 0 ]; then
    sync
    echo 3 > /proc/sys/vm/drop_caches
    cache=cold
fi
start=$(now)
"$program" --verifica --paralleli 2 > /dev/null 2>&1
end=$(now)
check=$(awk "BEGIN { print $end - $start }")

mkdir "$work/high" "$work/copies"
cd "$work/high"
cp "$work/fill/numeriPrimi0.txt" "$work/fill/Zorlanda0.txt" .
rm -rf "$work/fill"
for pair in $(seq "$pairs"); do
    printf %s 9960000000 > ultimo.txt
    start=$(now)
    "$program" --intervalli 40 2>/dev/null
    end=$(now)
    for file in Zorlanda99*.txt; do
        dd if="$file" of="$work/copies/$file" bs=1M conv=fsync status=none
    done
    copied=$(now)
    rm -f "$work/copies"/*
    echo "$(cat Zorlanda99*.txt | wc -c) $start $end $copied"
done > "$work/pairs"

# Each pair: dd's share of the batch's time, which is the batch's share of
# dd's bytes per second, then the two in MB/s.
awk '{ print 100 * ($4 - $3) / ($3 - $2), $1 / ($3 - $2) / 1e6, $1 / ($4 - $3) / 1e6 }' "$work/pairs" | sort -n > "$work/shares"
set -- $(sed -n "$(((pairs + 1) / 2))p" "$work/shares") "$(head -n 1 "$work/shares" | cut -d ' ' -f 1)"

printf 'a folder from empty to 10^9, default settings: %.1f s; its %.1f GB take %.1f s at the median rate of dd below\n' \
    "$fill" "$(awk "BEGIN { print $filled / 1e9 }")" "$(awk "BEGIN { print $filled / 1e6 / $3 }")"
printf 'the check of that folder, --verifica --paralleli 2, %s cache: %.1f s\n' "$cache" "$check"
printf -- '--stato of a folder of 10,000 list files: %.2f s (median of 5)\n' "$status"
printf 'a batch of 40 intervals near 10^10, default settings: %.0f%% of the bytes per second of dd conv=fsync ' "$1"
printf 'writing the same files (min %.0f%%; median pair %.0f MB/s against %.0f MB/s; %d pairs)\n' "$4" "$2" "$3" "$pairs"
