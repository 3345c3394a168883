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
    locales
    glusterfs-server glusterfs-client
)

# System error texts come in Italian from the C library's translations,
# which need the Italian locale.
italian_locale=it_IT.UTF-8
has_italian_locale() {
    locale -a 2>/dev/null | grep -qix 'it_IT\.utf-\?8'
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
