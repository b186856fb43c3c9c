#!/usr/bin/env bash
# Installs what the builds and tests need when it is missing. Sourced by run.sh
# and test.sh, which name what they need:
#   build     the native toolchain, GoogleTest's sources, Unicode's data files
#             (the wide-character, grapheme cluster and emoji tables and the
#             cluster test cases are generated from them at build time),
#             and the libraries the display emulator links (Pango with Cairo,
#             ncurses)
#   pictures  the fonts the emulator's pictures are drawn with
#   windows   the mingw-w64 cross compiler, Wine, and python3, whose ZIP
#             writer packs the install package
#   checks    what the tests drive the emulator and read the package with
#             (tmux, and python3 for its ZIP reader), clang-format for the
#             format check, and clang with libFuzzer for the fuzz targets
# "yes" stands for all of them and "no" for build alone.

# True when the Debian package is installed.
korvane_have_package() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

korvane_missing_packages() {
    local missing=() want
    for want in "$@"; do
        case $want in
        build)
            command -v cmake >/dev/null || missing+=(cmake)
            command -v ninja >/dev/null || missing+=(ninja-build)
            command -v g++ >/dev/null || missing+=(g++)
            command -v pkg-config >/dev/null || missing+=(pkg-config)
            [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
            local data
            for data in EastAsianWidth.txt auxiliary/GraphemeBreakProperty.txt auxiliary/GraphemeBreakTest.txt \
                emoji/emoji-data.txt; do
                [ -f "/usr/share/unicode/$data" ] || { missing+=(unicode-data) && break; }
            done
            local dev
            for dev in libpango1.0-dev libcairo2-dev libncurses-dev; do
                korvane_have_package "$dev" || missing+=("$dev")
            done
            ;;
        pictures)
            local font
            for font in fonts-dejavu-core fonts-noto-cjk fonts-noto-color-emoji; do
                korvane_have_package "$font" || missing+=("$font")
            done
            ;;
        windows)
            command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
            command -v x86_64-w64-mingw32-objdump >/dev/null || missing+=(binutils-mingw-w64-x86-64)
            { command -v wine64 || command -v wine || [ -x /usr/lib/wine/wine64 ]; } >/dev/null || missing+=(wine wine64)
            command -v python3 >/dev/null || missing+=(python3)
            ;;
        checks)
            command -v tmux >/dev/null || missing+=(tmux)
            command -v clang-format >/dev/null || missing+=(clang-format)
            command -v python3 >/dev/null || missing+=(python3)
            command -v clang++-14 >/dev/null || missing+=(clang-14)
            compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null ||
                missing+=(libclang-rt-14-dev)
            ;;
        esac
    done
    echo "${missing[@]}"
}

korvane_ensure_tools() {
    local wants=("$@") missing
    case ${wants[0]:-yes} in
    yes) wants=(build pictures windows checks) ;;
    no) wants=(build) ;;
    esac
    missing=$(korvane_missing_packages "${wants[@]}")
    [ -z "$missing" ] && return 0
    echo "== installing: $missing"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    # shellcheck disable=SC2086
    $sudo apt-get install -y -qq $missing
}
