#!/usr/bin/env bash
# Installs what the builds need when it is missing: the native toolchain,
# GoogleTest's sources, Unicode's data files, and (unless only the native
# build is wanted) the mingw-w64 cross compiler, Wine and clang-format for the
# test command's format check. Sourced by run.sh and test.sh.

korvane_missing_packages() {
    local want_windows=$1 missing=()
    command -v cmake >/dev/null || missing+=(cmake)
    command -v ninja >/dev/null || missing+=(ninja-build)
    command -v g++ >/dev/null || missing+=(g++)
    [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
    # The wide-character table is generated from it at build time.
    [ -f /usr/share/unicode/EastAsianWidth.txt ] || missing+=(unicode-data)
    if [ "$want_windows" = yes ]; then
        command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
        command -v x86_64-w64-mingw32-objdump >/dev/null || missing+=(binutils-mingw-w64-x86-64)
        { command -v wine64 || command -v wine || [ -x /usr/lib/wine/wine64 ]; } >/dev/null || missing+=(wine wine64)
        command -v clang-format >/dev/null || missing+=(clang-format)
    fi
    echo "${missing[@]}"
}

korvane_ensure_tools() {
    local want_windows=${1:-yes} missing
    missing=$(korvane_missing_packages "$want_windows")
    [ -z "$missing" ] && return 0
    echo "== installing: $missing"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    # shellcheck disable=SC2086
    $sudo apt-get install -y -qq $missing
}
