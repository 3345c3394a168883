#!/bin/sh
# A batch of 60 intervals, --paralleli 8, from the marker at 10^12 in a
# folder of three files (the marker and the first million's two) against the
# same beside 10^5 and 10^6 list files, the empty stand-ins that
# bench/prefilled_folder.sh makes in STORE, or reuses. The three batches run
# one right after the other in each round, so that a machine whose load
# moves weighs on them alike; the median wall time of each and its ratio to
# the small folder's. ZORLANDA_LARGE_ROUNDS gives the rounds (9 unless
# given).
# Usage: large_folder_batch_bench.sh PROGRAM STORE
# STORE must lie on the disk to measure; the batches' files, 0.7 GB, and the
# small folder are removed at the end, the prefilled folders kept.
set -eu

program=$(realpath "$1")
here=$(dirname "$0")
store=$(realpath "$2")
rounds=${ZORLANDA_LARGE_ROUNDS:-9}
marker=1000000000000
large="$("$here/prefilled_folder.sh" "$store" 100000) $("$here/prefilled_folder.sh" "$store" 1000000)"
small=$(mktemp -d -p "$store" small-folder.XXXXXX)
# The batches' files and the prime file go, and the marker goes back, even
# when a batch fails.
put_back() {
    for each in "$small" $large; do
        awk -v marker="$marker" 'BEGIN { for (k = 0; k < 60; ++k) printf "Zorlanda%.0f.txt\n", marker + k * 1000000 + 1 }' |
            (cd "$each" && xargs rm -f)
        printf %s "$marker" > "$each/ultimo.txt"
    done
    for each in $large; do
        rm -f "$each/numeriPrimi0.txt"
    done
}
trap 'put_back; rm -rf "$small"' EXIT

now() { date +%s.%N; }

# The first million's two files, from a batch of one interval.
cd "$small"
"$program" --intervalli 1 > /dev/null 2>&1
prime=$small/numeriPrimi0.txt
for round in $(seq "$rounds"); do
    for folder in "$small" $large; do
        put_back
        [ "$folder" = "$small" ] || cp "$prime" "$folder/"
        cd "$folder"
        start=$(now)
        "$program" --intervalli 60 --paralleli 8 > /dev/null 2>&1
        end=$(now)
        echo "$folder $(awk "BEGIN { print $end - $start }") $(cut -d ' ' -f 1 /proc/loadavg)"
    done
done > "$store/large-folder-times"

median() { grep "^$1 " "$store/large-folder-times" | cut -d ' ' -f 2 | sort -n | sed -n "$(((rounds + 1) / 2))p"; }
base=$(median "$small")
printf 'a batch of 60 intervals from 10^12, --paralleli 8, in a folder of three files: %.2f s (median of %d)\n' "$base" "$rounds"
for folder in $large; do
    time=$(median "$folder")
    printf 'the same beside %s list files: %.2f s, %.0f%% of the small folder'"'"'s rate\n' \
        "$(basename "$folder")" "$time" "$(awk "BEGIN { print 100 * $base / $time }")"
done
printf '1-minute load meanwhile: %s to %s\n' "$(cut -d ' ' -f 3 "$store/large-folder-times" | sort -n | head -n 1)" \
    "$(cut -d ' ' -f 3 "$store/large-folder-times" | sort -n | tail -n 1)"
rm -f "$store/large-folder-times"
