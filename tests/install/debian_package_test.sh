#!/usr/bin/env bash
# Builds the two Debian packages into a temporary folder and checks them as
# Debian's own tools do: the batch without any window library, the windows
# on the batch at the same version.
# Usage: debian_package_test.sh BUILD_FOLDER VERSION
set -uo pipefail

build=$1
version=$2
temporary=$(mktemp -d)
trap 'rm -rf "$temporary"' EXIT
source "$(dirname "$0")/built_packages.sh"
build_packages "$build" "$temporary" "$version"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

multiarch=$(dpkg-architecture --query DEB_HOST_MULTIARCH)
for package in "$batch_package" "$windows_package"; do
    name=$(dpkg-deb --field "$package" Package)
    root=$temporary/$name
    dpkg-deb --extract "$package" "$root"

    # Every library its programs link is in a package it depends on.
    depends=$(dpkg-deb --field "$package" Depends)
    for program in $(find "$root" -type f -perm -u+x -exec sh -c 'readelf -h "$1" > /dev/null 2>&1' sh {} \; -print); do
        for library in $(readelf --dynamic "$program" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
            owner=$(dpkg --search "*/$multiarch/$library" 2>/dev/null | head -1 | cut -d: -f1)
            [ -n "$owner" ] || fail "no installed package holds $library"
            [[ ", $depends," == *", $owner "* || ", $depends," == *", $owner,"* ]] ||
                fail "$name: Depends lacks $owner, for $library: $depends"
        done
    done

    # The change log's latest entry is the version being packaged.
    latest=$(zcat "$root/usr/share/doc/$name/changelog.gz" | head -1)
    [[ $latest == "generatore-zorlanda ($version) "* ]] || fail "$name: the change log's latest entry is \"$latest\", not $version"
    [ -f "$root/usr/share/doc/$name/copyright" ] || fail "$name holds no copyright file"
done

# The batch: the command, the job script, the guide to clusters and the bash
# completion, and no window library among its dependencies.
batch=$temporary/generatore-zorlanda-batch
for file in bin/generatore_zorlanda share/generatore-zorlanda/generatore_zorlanda.sbatch \
    share/doc/generatore-zorlanda-batch/cluster.md.gz share/bash-completion/completions/generatore_zorlanda; do
    [ -e "$batch/usr/$file" ] || fail "the batch package holds no $file"
done
[ -x "$batch/usr/share/generatore-zorlanda/generatore_zorlanda.sbatch" ] || fail "the batch package's job script is not executable"
depends=$(dpkg-deb --field "$batch_package" Depends)
windowing=$(tr ',' '\n' <<< "$depends" | grep -iE 'qt|libgl|libegl|libopengl|libx|xcb|wayland|mesa|fonts')
[ -z "$windowing" ] || fail "the batch package depends on window libraries: $windowing"

# The windows: the window program, its desktop entry and icon, on the batch
# at this very version, and nothing of the batch's own.
windows=$temporary/generatore-zorlanda
for file in libexec/generatore-zorlanda/generatore_zorlanda_finestre share/applications/generatore_zorlanda.desktop \
    share/icons/hicolor/32x32/apps/generatore_zorlanda.png; do
    [ -e "$windows/usr/$file" ] || fail "the windows package holds no $file"
done
[ ! -e "$windows/usr/bin" ] || fail "the windows package holds usr/bin: $(ls "$windows/usr/bin")"
depends=$(dpkg-deb --field "$windows_package" Depends)
[[ ", $depends," == *", generatore-zorlanda-batch (= $version),"* ]] ||
    fail "the windows package does not depend on generatore-zorlanda-batch (= $version): $depends"

# Lintian finds no error or warning, and names no hardening tag, not even
# among the notes it shows on request.
for package in "$batch_package" "$windows_package"; do
    report=$(lintian --fail-on error,warning "$package" 2>&1) || fail "lintian: $report"
    hardening=$(lintian --display-info "$package" 2>&1 | grep -- '-hardening-\| hardening-')
    [ -z "$hardening" ] || fail "lintian names hardening tags: $hardening"
done

[ "$failures" -eq 0 ] || exit 1
echo "The packages $(basename "$batch_package") and $(basename "$windows_package") check out."
