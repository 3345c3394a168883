#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need,
# only when some are missing.
set -euo pipefail

packages=(
    cmake make g++ clang libclang-rt-14-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    primesieve libprimesieve-dev
    qt6-base-dev qt6-qpa-plugins qt6-translations-l10n libgl-dev
    xvfb xauth fonts-liberation2
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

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
