#!/bin/bash
# Generatore Zorlanda on a Slurm cluster: each task of an array job runs one
# batch in the shared working folder, and together they carry its marker on.
#
#   sbatch --array=1-8 generatore_zorlanda.sbatch FOLDER GOAL
#
# FOLDER is the working folder, on a file system whose locks reach every
# node; GOAL is X, the number the marker is to reach: the tasks share the
# intervals up to it and all stop there, and a task that finds it reached
# ends at once with status 0. Each task's log,
# zorlanda-<job>_<task>.log, goes to the folder sbatch is started in.
# Options given to sbatch take the place of those below: --time to fit the
# goal, --cpus-per-task for more runs at once.
#
# 120 seconds before the time limit the batch gets SIGTERM, as from Ctrl+C:
# it claims nothing more, finishes the runs in flight and ends with status
# 143; the next submission goes on from there.
#
#SBATCH --job-name=zorlanda
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=2
#SBATCH --time=01:00:00
#SBATCH --output=zorlanda-%A_%a.log
#SBATCH --signal=B:TERM@120

if [ $# -ne 2 ]; then
    echo "Uso: sbatch --array=1-8 generatore_zorlanda.sbatch CARTELLA OBIETTIVO" >&2
    exit 2
fi
folder=$1
goal=(--fino-a "$2")

# Twice the processors the task was given, as the program takes twice a
# whole machine's.
parallel=()
if [ -n "${SLURM_CPUS_ON_NODE:-}" ]; then
    parallel=(--paralleli "$((2 * SLURM_CPUS_ON_NODE))")
fi

if ! cd -- "$folder" 2>/dev/null; then
    echo "Errore: impossibile entrare nella cartella $folder." >&2
    exit 1
fi
# The program takes the script's place, so that the signal Slurm sends the
# script before the time limit reaches the batch itself.
exec generatore_zorlanda "${goal[@]}" "${parallel[@]}"
