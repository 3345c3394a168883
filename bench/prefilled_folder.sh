#!/bin/sh
# Prints the path of a working folder whose marker stands at 10^12 with
# COUNT empty list files of the intervals just below it, the stand-ins of
# a folder that batches filled: a claim probes a list file's name, never
# reads one. Made in STORE the first time, then reused; STORE/COUNT.ready
# says it is whole, so that a making cut short starts over.
# Usage: prefilled_folder.sh STORE COUNT
set -eu

store=$1
count=$2
marker=1000000000000
folder=$store/$count
if [ ! -e "$store/$count.ready" ]; then
    rm -rf "$folder"
    mkdir -p "$folder"
    # The first million's file is named after 0, the others after their
    # first number.
    (cd "$folder" &&
        awk -v count="$count" -v marker="$marker" 'BEGIN {
            for (i = 1; i <= count; ++i) {
                m = marker - i * 1000000
                if (m == 0) print "Zorlanda0.txt"; else printf "Zorlanda%.0f.txt\n", m + 1
            }
        }' | xargs touch)
    printf %s "$marker" > "$folder/ultimo.txt"
    touch "$store/$count.ready"
fi
echo "$folder"
