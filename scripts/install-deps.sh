#!/usr/bin/env bash
# Installs the Debian packages of a set, only when some are missing:
#   install-deps.sh program   what building and running the program needs
#   install-deps.sh package   that, and what building its Debian package needs
#   install-deps.sh test      all of that, and the tools the tests and the
#                             benchmarks use
#   install-deps.sh screenshot  the program's set, and what the README's
#                             screenshot is taken with
set -euo pipefail

# Building and running the program.
program=(
    cmake make g++
    qt6-base-dev libgl-dev   # Qt's headers; Qt's CMake files look for OpenGL's
    qt6-qpa-plugins          # Qt's display plugins (X11, Wayland)
    qt6-translations-l10n    # the Italian texts of Qt's own buttons
    fonts-liberation2        # the metrics of the fonts the windows name
    libc-l10n locales        # the C library's Italian texts for system errors
)
# Building the Debian package: its dependencies come from dpkg-shlibdeps,
# which CPack finds through `file`.
package=(
    dpkg-dev file
)
# The tests and the benchmarks.
test=(
    clang libclang-rt-14-dev                   # the sanitizer builds and the fuzzer
    googletest libgtest-dev libgmock-dev       # the tests
    libbenchmark-dev                           # the benchmarks
    primesieve libprimesieve-dev               # the independent count of primes
    xvfb xauth                                 # a screen for the window tests
    glusterfs-server glusterfs-client          # a shared folder on a distributed file system
    munge slurmctld slurmd slurm-client        # the job script's runs under a real Slurm
    desktop-file-utils man-db groff-base pngcheck lintian   # the installed files and the package
)
# The screenshot: a virtual screen, a window manager, keys sent to the
# window and the shot itself.
screenshot=(
    xvfb xauth openbox xdotool x11-utils imagemagick
)

case "${1:-}" in
program) packages=("${program[@]}") ;;
package) packages=("${program[@]}" "${package[@]}") ;;
test) packages=("${program[@]}" "${package[@]}" "${test[@]}") ;;
screenshot) packages=("${program[@]}" "${screenshot[@]}") ;;
*)
    echo "usage: $0 program|package|test|screenshot" >&2
    exit 2
    ;;
esac

# System error texts come in Italian from the C library's translations,
# which need the Italian locale.
italian_locale=it_IT.UTF-8
has_italian_locale() {
    # The list is read whole before it is searched: in a pipe, grep -q would
    # stop at the first match and fail the pipe through locale's SIGPIPE.
    local locales
    locales=$(locale -a 2>/dev/null)
    grep -qix 'it_IT\.utf-\?8' <<<"$locales"
}
generate_italian_locale() {
    has_italian_locale && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "error: the $italian_locale locale is missing; run this as root, or enable it in /etc/locale.gen and run locale-gen" >&2
        exit 1
    fi
    echo "Generating the $italian_locale locale"
    sed -i "s/^# *\($italian_locale UTF-8\)/\1/" /etc/locale.gen
    grep -qx "$italian_locale UTF-8" /etc/locale.gen || echo "$italian_locale UTF-8" >> /etc/locale.gen
    locale-gen
}

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    generate_italian_locale
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "error: missing Debian packages: ${missing[*]}; run this as root, or install them with apt-get" >&2
    exit 1
fi
echo "Installing Debian packages: ${missing[*]}"
if ! apt-get update; then
    echo "error: apt-get update failed; check the connection to the Debian package archive" >&2
    exit 1
fi
if ! DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"; then
    echo "error: apt-get could not install: ${missing[*]}" >&2
    exit 1
fi
generate_italian_locale
