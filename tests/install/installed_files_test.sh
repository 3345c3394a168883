#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR, as a package build does, and
# checks what desktops, man, bash and users check; then installs the batch
# alone, as on a cluster node, and checks that it stands without the windows.
# Usage: installed_files_test.sh BUILD_FOLDER VERSION
set -uo pipefail

build=$(realpath "$1")
version=$2
scripts=$(realpath "$(dirname "$0")/../../scripts")
temporary=$(mktemp -d)
trap 'rm -rf "$temporary"' EXIT
root=$temporary/root
batch_root=$temporary/batch
empty=$temporary/empty
mkdir "$root" "$batch_root" "$empty"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! output=$(DESTDIR=$root cmake --install "$build" --prefix /usr 2>&1); then
    echo "FAIL: cmake --install: $output" >&2
    exit 1
fi
program=$root/usr/bin/generatore_zorlanda
entry=$root/usr/share/applications/generatore_zorlanda.desktop
manual=$root/usr/share/man/man1/generatore_zorlanda.1.gz
job_script=$root/usr/share/generatore-zorlanda/generatore_zorlanda.sbatch
guide=$root/usr/share/doc/generatore-zorlanda-batch/cluster.md.gz
folder_notes=$root/usr/share/doc/generatore-zorlanda-batch/folder.md.gz
completion=$root/usr/share/bash-completion/completions/generatore_zorlanda

# The installed program answers in a folder of its own and leaves it as it was.
cd "$empty" || exit 1
answer=$("$program" --version) || fail "--version: exit status $?"
[ "$answer" = "Generatore Zorlanda $version" ] || fail "--version says \"$answer\""
usage=$("$program" --help) || fail "--help: exit status $?"
[[ $usage == "Uso: generatore_zorlanda "* ]] || fail "--help says \"$usage\""
[ -z "$(ls -A)" ] || fail "--help and --version left files: $(ls -A)"

# Without arguments the command starts the window program, which says why no
# window opens where there is no display.
report=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" 2>&1)
status=$?
[ "$status" -eq 1 ] && [[ $report == "generatore_zorlanda: impossibile aprire la finestra, nessuno schermo"* ]] ||
    fail "without arguments and without a display: status $status, \"$report\""
# A window program that cannot be started is named, with the reason.
window_program=$root/usr/libexec/generatore-zorlanda/generatore_zorlanda_finestre
chmod a-x "$window_program"
report=$("$program" 2>&1)
status=$?
chmod a+x "$window_program"
[ "$status" -eq 1 ] && [[ $report == "generatore_zorlanda: impossibile aprire la finestra, $window_program non si avvia: "* ]] ||
    fail "without arguments, the window program not executable: status $status, \"$report\""

# No batch loads a window library: the command links none, even through the
# libraries it links.
windowing='libQt|libGL|libEGL|libOpenGL|libX|libxcb|libwayland'
loaded=$(ldd "$program" | grep -E "$windowing")
[ -z "$loaded" ] || fail "the command loads window libraries: $loaded"

# The bash completion offers the options that --help names, each once, and
# nothing where a number is wanted.
complete_words() {
    bash -c 'source "$1" && shift && COMP_WORDS=("$@") && COMP_CWORD=$(($# - 1)) && _generatore_zorlanda &&
        echo "${COMPREPLY[*]}"' completion "$completion" generatore_zorlanda "$@"
}
offered=$(complete_words "" | tr ' ' '\n' | sort)
named=$({ grep -oE -- '--[a-z]+(-[a-z]+)*' <<< "$usage"; echo --help; echo --version; } | sort -u)
[ "$offered" = "$named" ] || fail "the completion offers $(echo $offered); --help names $(echo $named)"
while IFS='|' read -r line expected; do
    read -ra words <<< "$line"
    [ "${words[-1]}" = "''" ] && words[-1]=
    got=$(complete_words "${words[@]}")
    [ "$got" = "$expected" ] || fail "completing \"$line\" offers \"$got\", not \"$expected\""
done << 'CASES'
--par|--paralleli
--ver|--verifica --version
--verifica --r|--ripara
--verifica --v|--version
--paralleli ''|
--intervalli 3 --fino-a ''|
--conta 5 ''|
--conta 5 9 --per|--per-intervallo
CASES
complete=$(bash -c 'source "$1" && complete -p generatore_zorlanda' completion "$completion" 2>&1)
[ "$complete" = "complete -F _generatore_zorlanda generatore_zorlanda" ] || fail "complete -p says \"$complete\""

# The desktop entry is valid, without even a hint, and names what is installed.
report=$(desktop-file-validate "$entry" 2>&1) && [ -z "$report" ] || fail "desktop-file-validate: $report"
command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "$root/usr/bin/$command" ] || fail "Exec=$command is no installed program"
icon=$(sed -n 's/^Icon=//p' "$entry")
shopt -s nullglob
named=("$root"/usr/share/icons/hicolor/*/apps/"$icon".png)
[ ${#named[@]} -gt 0 ] || fail "Icon=$icon is no installed icon"

# Each icon is a sound PNG image of the size its folder states.
icons=("$root"/usr/share/icons/hicolor/*/apps/*.png)
[ ${#icons[@]} -gt 0 ] || fail "no icon installed"
for file in "${icons[@]}"; do
    size=$(basename "$(dirname "$(dirname "$file")")")
    report=$(pngcheck "$file") || fail "pngcheck: $report"
    [[ $report == *"($size,"* ]] || fail "$file is not $size: $report"
done

# The manual page renders without a warning, within 80 columns, and its
# options are those that --help names.
warnings=$(zcat "$manual" | groff -ww -man -z 2>&1)
[ -z "$warnings" ] || fail "groff -ww: $warnings"
page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l -E UTF-8 "$manual" 2>"$temporary/man.err") || fail "man -l: exit status $?"
[ -s "$temporary/man.err" ] && fail "man -l: $(cat "$temporary/man.err")"
width=$(LC_ALL=C.UTF-8 wc -L <<< "$page")
[ "$width" -le 80 ] || fail "the manual page is $width columns wide"
[[ $page == *"Generatore Zorlanda $version"* ]] || fail "the manual page does not give version $version"
described=$(sed -n '/^OPZIONI/,/^[^ ]/p' <<< "$page" | grep -o -- '--[a-z]*' | sort -u)
named=$({ grep -o -- '--[a-z]*' <<< "$usage"; echo --help; } | sort -u)
[ "$described" = "$named" ] || fail "the manual page describes $(echo $described); --help names $(echo $named)"

# The Slurm job script runs the installed program in the folder it is given,
# where a task runs it, and says how to use it when it is given less.
[ -x "$job_script" ] || fail "no executable job script at $job_script"
bash -n "$job_script" || fail "bash -n $job_script"
folder=$temporary/cartella
mkdir "$folder"
report=$(cd "$empty" && PATH=$root/usr/bin:$PATH "$job_script" "$folder" 1 2>&1) || fail "$job_script $folder 1: $report"
[ -f "$folder/Zorlanda0.txt" ] && [ "$(cat "$folder/ultimo.txt")" = 1000000 ] ||
    fail "$job_script $folder 1 wrote $(ls "$folder"): $report"
[ -z "$(ls -A "$empty")" ] || fail "the job script left files where it was started: $(ls -A "$empty")"
report=$("$job_script" "$folder" 2>&1)
status=$?
[ "$status" -eq 2 ] && [[ $report == "Uso: "* ]] || fail "the job script without a goal: status $status, \"$report\""
[[ $page == *generatore_zorlanda.sbatch* ]] || fail "the manual page does not name the job script"
[[ $page == *cluster.md.gz* && $page == *share/doc/generatore-zorlanda-batch* ]] && zcat "$guide" | grep -q '^# Su un cluster' ||
    fail "the guide to clusters is not installed where the manual page says"
zcat "$folder_notes" | grep -q '^# La cartella di lavoro' || fail "the notes on the working folder are not installed"

# Uninstalling removes every file the install put, and no folder but the
# program's own.
mkdir -p "$root/usr/share/doc/altro" && touch "$root/usr/share/doc/altro/tenuto"
DESTDIR=$root "$scripts/uninstall.sh" "$build" || fail "uninstall.sh: exit status $?"
left=$(find "$root" -type f)
[ "$left" = "$root/usr/share/doc/altro/tenuto" ] || fail "uninstalling left files behind: $left"
[ -d "$root/usr/bin" ] || fail "uninstalling removed the folder usr/bin"
[ -z "$(find "$root" -type d -name '*zorlanda*')" ] || fail "uninstalling left $(find "$root" -type d -name '*zorlanda*')"

# The batch alone: the command, its manual page, completion, job script and
# guides, and nothing of the windows; started without arguments it names the
# package that holds them.
if ! output=$(DESTDIR=$batch_root cmake --install "$build" --prefix /usr --component batch 2>&1); then
    echo "FAIL: cmake --install --component batch: $output" >&2
    exit 1
fi
# The list of what was installed goes where make install-batch moves it.
mv -f "$build/install_manifest_batch.txt" "$build/install_manifest.txt"
for file in bin/generatore_zorlanda share/man/man1/generatore_zorlanda.1.gz \
    share/bash-completion/completions/generatore_zorlanda share/generatore-zorlanda/generatore_zorlanda.sbatch \
    share/doc/generatore-zorlanda-batch/cluster.md.gz share/doc/generatore-zorlanda-batch/copyright; do
    [ -f "$batch_root/usr/$file" ] || fail "the batch alone lacks $file"
done
windows=$(cd "$batch_root" && find . -path '*libexec*' -o -path '*applications*' -o -path '*icons*' -o -name '*finestre*')
[ -z "$windows" ] || fail "the batch alone holds window files: $windows"
answer=$("$batch_root/usr/bin/generatore_zorlanda" --version) || fail "the batch alone, --version: exit status $?"
[ "$answer" = "Generatore Zorlanda $version" ] || fail "the batch alone, --version says \"$answer\""
report=$(cd "$empty" && "$batch_root/usr/bin/generatore_zorlanda" 2>&1)
status=$?
expected="generatore_zorlanda: per aprire la finestra va installato il pacchetto generatore-zorlanda; senza finestra, --help dice come usarlo"
[ "$status" -eq 1 ] && [ "$report" = "$expected" ] || fail "the batch alone without arguments: status $status, \"$report\""
[ -z "$(ls -A "$empty")" ] || fail "the batch alone without arguments left files: $(ls -A "$empty")"
DESTDIR=$batch_root "$scripts/uninstall.sh" "$build" || fail "uninstall.sh after the batch alone: exit status $?"
left=$(find "$batch_root" -type f)
[ -z "$left" ] || fail "uninstalling the batch alone left files behind: $left"

[ "$failures" -eq 0 ] || exit 1
echo "The installed program, desktop entry, icons, manual page, completion, job script and guide check out, as does the batch alone, and uninstall removes them."
