# Sourced by the package tests: builds the two Debian packages of BUILD into
# FOLDER and names them in $batch_package and $windows_package, or says why
# not and ends the test. Where Debian's package tools are missing the test is
# skipped (status 77).
build_packages() {
    local build=$1 folder=$2 version=$3 tool output
    for tool in cpack dpkg-deb dpkg-shlibdeps dpkg-architecture lintian; do
        if ! command -v "$tool" > /dev/null; then
            echo "SKIP: $tool is not installed (scripts/install-deps.sh test installs it)"
            exit 77
        fi
    done
    if ! output=$(cpack --config "$build/CPackConfig.cmake" -B "$folder" 2>&1); then
        echo "FAIL: cpack: $output" >&2
        exit 1
    fi
    local architecture
    architecture=$(dpkg --print-architecture)
    batch_package=$folder/generatore-zorlanda-batch_${version}_$architecture.deb
    windows_package=$folder/generatore-zorlanda_${version}_$architecture.deb
    local package
    for package in "$batch_package" "$windows_package"; do
        if [ ! -f "$package" ]; then
            echo "FAIL: no $package; cpack said: $output" >&2
            exit 1
        fi
    done
}
