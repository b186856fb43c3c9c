#!/usr/bin/env bash
# Installs what the builds need when it is missing: the native toolchain,
# GoogleTest's sources, and (unless only the native build is wanted) the
# mingw-w64 cross compiler, Wine, and clang with libFuzzer for the fuzz
# targets. Sourced by run.sh and test.sh.

korvane_missing_packages() {
    local want_windows=$1 missing=()
    command -v cmake >/dev/null || missing+=(cmake)
    command -v ninja >/dev/null || missing+=(ninja-build)
    command -v g++ >/dev/null || missing+=(g++)
    [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
    if [ "$want_windows" = yes ]; then
        command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
        command -v x86_64-w64-mingw32-objdump >/dev/null || missing+=(binutils-mingw-w64-x86-64)
        { command -v wine64 || command -v wine || [ -x /usr/lib/wine/wine64 ]; } >/dev/null || missing+=(wine wine64)
        command -v clang++-14 >/dev/null || missing+=(clang-14)
        compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null ||
            missing+=(libclang-rt-14-dev)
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
