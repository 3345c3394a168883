#!/usr/bin/env bash
# Installs each Debian package alone in turn with dpkg, as root, into a root
# of its own whose package database is a copy of this system's: the batch
# alone runs and loads no window library, the windows alone are refused for
# want of the batch, and both together open the window program. The system
# itself is left as it was.
# Usage: debian_package_install_test.sh BUILD_FOLDER VERSION
set -uo pipefail

build=$1
version=$2
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: dpkg installs packages only as root"
    exit 77
fi
temporary=$(mktemp -d)
trap 'rm -rf "$temporary"' EXIT
source "$(dirname "$0")/built_packages.sh"
build_packages "$build" "$temporary" "$version"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A root with this system's package database and none of its files: the
# dependencies are judged as here, the programs run on this system's
# libraries.
new_root() {
    local root=$temporary/$1
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
    cp /var/lib/dpkg/status "$root/var/lib/dpkg/status"
    [ ! -f /var/lib/dpkg/arch ] || cp /var/lib/dpkg/arch "$root/var/lib/dpkg/arch"
    echo "$root"
}
dpkg_in() {
    local root=$1
    shift
    LC_ALL=C dpkg --root="$root" --no-triggers --force-script-chrootless "$@" 2>&1
}
# The command's status and what it says, started without arguments and
# without a display, in a folder of its own that it leaves empty.
started_bare() {
    local root=$1 folder
    folder=$(mktemp -d -p "$temporary")
    (cd "$folder" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/generatore_zorlanda" 2>&1)
    echo "status $?"
    [ -z "$(ls -A "$folder")" ] || echo "left files: $(ls -A "$folder")"
}
missing_windows="generatore_zorlanda: per aprire la finestra va installato il pacchetto generatore-zorlanda; senza finestra, --help dice come usarlo
status 1"
no_display="generatore_zorlanda: impossibile aprire la finestra, nessuno schermo"

# The batch alone.
root=$(new_root batch)
report=$(dpkg_in "$root" --install "$batch_package") || fail "dpkg --install of the batch alone: $report"
answer=$("$root/usr/bin/generatore_zorlanda" --version) || fail "the batch alone, --version: exit status $?"
[ "$answer" = "Generatore Zorlanda $version" ] || fail "the batch alone, --version says \"$answer\""
loaded=$(ldd "$root/usr/bin/generatore_zorlanda" | grep -E 'libQt|libGL|libEGL|libOpenGL|libX|libxcb|libwayland')
[ -z "$loaded" ] || fail "the batch loads window libraries: $loaded"
said=$(started_bare "$root")
[ "$said" = "$missing_windows" ] || fail "the batch alone without arguments: \"$said\""

# Then the windows on it: the command opens the window program, which says
# why no window opens here.
report=$(dpkg_in "$root" --install "$windows_package") || fail "dpkg --install of the windows on the batch: $report"
said=$(started_bare "$root")
[[ $said == "$no_display"*"status 1" ]] || fail "both packages, without arguments: \"$said\""
# And the windows taken away again leave the batch as it was.
report=$(dpkg_in "$root" --remove generatore-zorlanda) || fail "dpkg --remove of the windows: $report"
said=$(started_bare "$root")
[ "$said" = "$missing_windows" ] || fail "the windows removed, without arguments: \"$said\""

# The windows alone: dpkg refuses them for want of the batch.
root=$(new_root windows)
report=$(dpkg_in "$root" --install "$windows_package") && fail "dpkg installed the windows without the batch"
[[ $report == *"generatore-zorlanda depends on generatore-zorlanda-batch (= $version)"* ]] ||
    fail "dpkg --install of the windows alone: $report"

[ "$failures" -eq 0 ] || exit 1
echo "Each package installed alone in turn, and both together, work as they should."
