#!/bin/bash
# Generatore Zorlanda su un cluster con Slurm: ogni compito di un array avvia
# un processo senza finestra nella cartella di lavoro condivisa, e insieme
# portano avanti il suo ultimo.txt.
#
#   sbatch --array=1-8 generatore_zorlanda.sbatch CARTELLA OBIETTIVO
#
# CARTELLA è la cartella di lavoro, su un file system i cui blocchi arrivano
# a ogni nodo; OBIETTIVO è X, il numero a cui deve arrivare ultimo.txt: i
# compiti si dividono gli intervalli fino a X e si fermano tutti a X, e un
# compito che lo trova già raggiunto esce subito con stato 0. Il log di ogni
# compito, zorlanda-<job>_<compito>.log, va nella cartella in cui è avviato
# sbatch. Le opzioni date a sbatch prendono il posto di quelle qui sotto:
# --time secondo l'obiettivo, --cpus-per-task per più esecuzioni insieme.
#
# 120 secondi prima del limite di tempo il processo riceve SIGTERM, come da
# Ctrl+C: non prende altri intervalli, finisce le esecuzioni in corso ed esce
# con stato 143; la sottomissione successiva va avanti da lì.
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

# Il doppio dei processori dati al compito, come il programma prende il
# doppio di quelli di una macchina intera.
parallel=()
if [ -n "${SLURM_CPUS_ON_NODE:-}" ]; then
    parallel=(--paralleli "$((2 * SLURM_CPUS_ON_NODE))")
fi

if ! cd -- "$folder" 2>/dev/null; then
    echo "Errore: impossibile entrare nella cartella $folder." >&2
    exit 1
fi
# Il programma prende il posto dello script, così che il segnale che Slurm
# manda allo script prima del limite di tempo arrivi al processo stesso.
exec generatore_zorlanda "${goal[@]}" "${parallel[@]}"
