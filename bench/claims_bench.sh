#!/bin/sh
# Claims per second against the folder's size and the number of processes
# claiming at once, in each store given: a folder per size, made in the
# store the first time (bench/prefilled_folder.sh) and reused after. A
# store on tmpfs shows the claims' own cost, one on the disk their syncs'.
# ZORLANDA_CLAIMS_SIZES gives the sizes, in list files beside the marker
# (1000 10000 100000 1000000 unless given), ZORLANDA_CLAIMS_SECONDS the
# seconds of claiming for each count of processes (3 unless given).
# Usage: claims_bench.sh PROGRAM STORE...
set -eu

program=$1
shift
here=$(dirname "$0")
for store in "$@"; do
    folders=
    for size in ${ZORLANDA_CLAIMS_SIZES:-1000 10000 100000 1000000}; do
        folders="$folders $("$here/prefilled_folder.sh" "$store" "$size")"
    done
    # shellcheck disable=SC2086
    "$program" --seconds "${ZORLANDA_CLAIMS_SECONDS:-3}" $folders
done
