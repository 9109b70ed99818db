#!/usr/bin/env bash
# One script for the two set-up commands:
#   ./build.sh run [tavolen options] [CARD]   installs what is missing, builds, starts the emulator
#   ./build.sh test [--sanitize]              installs what is missing, builds, runs every test
# Only the package installation needs root; the script asks for it through sudo when needed.
set -euo pipefail
cd "$(dirname "$0")"

packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev libgtest-dev libbenchmark-dev
          xvfb xdotool xauth)

install_missing() {
    local missing=()
    for package in "${packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
}

jobs=$(nproc 2>/dev/null || echo 2)

build() { # build DIR [cmake options...]
    local dir=$1
    shift
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

command=${1:-}
shift || true
case "$command" in
run)
    install_missing
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    if [ $# -eq 0 ]; then
        set -- cards/table_tennis.card
    fi
    exec build/src/tavolen "$@"
    ;;
test)
    install_missing
    if [ "${1:-}" = "--sanitize" ]; then
        build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTAVOLEN_WERROR=ON -DTAVOLEN_SANITIZE=ON \
            -DTAVOLEN_BENCHMARKS=OFF
        export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
        export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/.ci/lsan.supp}
        export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
        ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
    else
        build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVOLEN_WERROR=ON
        ctest --test-dir build --output-on-failure -j "$jobs"
    fi
    ;;
*)
    echo "usage: ./build.sh run [tavolen options] [CARD] | ./build.sh test [--sanitize]" >&2
    exit 64
    ;;
esac
