#!/usr/bin/env bash
# Removes what the last install from a build folder put, as CMake listed it
# in install_manifest.txt, with the program's own folders once empty; the
# system's folders (bin/, share/man/...) stay. Below DESTDIR if given, as the
# install was.
# Usage: [DESTDIR=...] uninstall.sh BUILD_FOLDER
set -euo pipefail

build=${1:?usage: uninstall.sh BUILD_FOLDER}
manifest=$build/install_manifest.txt
if [ ! -f "$manifest" ]; then
    echo "error: $manifest is missing: nothing was installed from $build/" >&2
    exit 1
fi
while IFS= read -r installed || [ -n "$installed" ]; do
    [ -n "$installed" ] || continue
    file=${DESTDIR:-}$installed
    rm -f -- "$file"
    folder=$(dirname -- "$file")
    case $(basename -- "$folder") in
    *zorlanda*) rmdir --ignore-fail-on-non-empty -- "$folder" ;;
    esac
done < "$manifest"
rm -f -- "$manifest"
