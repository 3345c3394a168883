#!/usr/bin/env bash
# Builds the Debian package into a temporary folder and checks it as Debian's
# own tools do.
# Usage: debian_package_test.sh BUILD_FOLDER VERSION
set -uo pipefail

build=$1
version=$2
temporary=$(mktemp -d)
trap 'rm -rf "$temporary"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! output=$(cpack --config "$build/CPackConfig.cmake" -B "$temporary" 2>&1); then
    echo "FAIL: cpack: $output" >&2
    exit 1
fi
package=$temporary/generatore-zorlanda_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$package" ]; then
    echo "FAIL: no $package; cpack said: $output" >&2
    exit 1
fi

# Every library the program links is in a package the package depends on.
depends=$(dpkg-deb --field "$package" Depends)
dpkg-deb --extract "$package" "$temporary/root"
multiarch=$(dpkg-architecture --query DEB_HOST_MULTIARCH)
for library in $(readelf --dynamic "$temporary/root/usr/bin/generatore_zorlanda" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
    owner=$(dpkg --search "*/$multiarch/$library" 2>/dev/null | head -1 | cut -d: -f1)
    [ -n "$owner" ] || fail "no installed package holds $library"
    [[ ", $depends," == *", $owner "* || ", $depends," == *", $owner,"* ]] || fail "Depends lacks $owner, for $library: $depends"
done

# The change log's latest entry is the version being packaged.
latest=$(zcat "$temporary/root/usr/share/doc/generatore-zorlanda/changelog.gz" | head -1)
[[ $latest == "generatore-zorlanda ($version) "* ]] || fail "the change log's latest entry is \"$latest\", not $version"

# The Slurm job script and the guide to clusters come with the package, as
# with make install.
[ -x "$temporary/root/usr/share/generatore-zorlanda/generatore_zorlanda.sbatch" ] ||
    fail "the package holds no executable job script"
[ -f "$temporary/root/usr/share/doc/generatore-zorlanda/cluster.md.gz" ] || fail "the package holds no guide to clusters"

report=$(lintian --fail-on error,warning "$package" 2>&1) || fail "lintian: $report"

[ "$failures" -eq 0 ] || exit 1
echo "The package $(basename "$package") checks out."
