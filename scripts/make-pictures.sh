#!/usr/bin/env bash
# Draws the README's pictures of the display, each from emulator steps, and
# writes them to docs/pictures/ (stale ones there are removed).
#
#   scripts/make-pictures.sh                  build the emulator, rewrite the pictures
#   scripts/make-pictures.sh --check          draw them afresh and compare: fails when
#                                             a committed picture's pixels no longer match,
#                                             one is missing or extra, or README.md does
#                                             not show it
#   --build DIR                               use the emulator already built in DIR
#                                             (the test does) instead of building it
set -euo pipefail
cd "$(dirname "$0")/.."

check=no
build=
while [ $# -gt 0 ]; do
    case $1 in
    --check) check=yes ;;
    --build)
        build=$2
        shift
        ;;
    *)
        echo "usage: $0 [--check] [--build DIR]" >&2
        exit 2
        ;;
    esac
    shift
done
if [ -z "$build" ]; then
    . scripts/ensure-tools.sh
    korvane_ensure_tools build pictures
    cmake --preset native >/dev/null
    cmake --build --preset native --target korvane_display korvane_picture_diff >/dev/null
    build=build/native
fi
emulator=$build/bin/korvane_display
diff=$build/bin/korvane_picture_diff
committed=docs/pictures

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
made=()

# picture NAME ARGUMENTS...: the display after the emulator's last step.
picture() {
    local name=$1
    shift
    "$emulator" --plain --png "$work/$name" "$@" >/dev/null
    local last
    last=$(find "$work/$name" -name '*.png' | sort | tail -n 1)
    mv "$last" "$work/$name.png"
    made+=("$name")
}

picture help --status 0
picture channel-client-list --status 4 text:Marek:"Raid at nine, who's in? 🎮"
picture move-channels --status 4 press:right press:down press:down
downs12=$(printf 'press:down %.0s' $(seq 12))
# shellcheck disable=SC2086
picture spacers --status 4 press:right $downs12
# shellcheck disable=SC2086
picture refused-move --status 4 press:right $downs12 press:ok
picture menu --status 4 press:menu
downs6=$(printf 'press:down %.0s' $(seq 6))
# shellcheck disable=SC2086
picture menu-scrolled --status 4 'private:Zoë:Count me in!\nBringing snacks' press:menu $downs6
picture message-log --status 4 text:Marek:"Raid at nine, who's in?" private:Zoë:"Count me in" \
    press:menu press:down press:down press:ok
picture message-log-first-page --status 4 text:Marek:"Raid at nine, who's in?" private:Zoë:"Count me in" \
    press:menu press:down press:down press:ok press:up
picture talker --status 4 talk:Aiko "talk:Ava 👩‍🚀"
picture whisper --status 4 talk:Aiko whisper:Jonas
picture chat-markup --status 4 "text:Marek:Raid at [b]nine[/b], plan: [URL]https://raid.example/plan[/URL]"
picture multi-line-message --status 4 'private:Zoë:Count me in!\nBringing snacks\nand a spare headset'
picture microphone-muted --status 4 mutemic
picture speakers-muted --status 4 talk:Zoë mutespeakers
picture cyrillic-cjk-message --status 4 private:Aiko:"Привет! Рейд в девять? 今晚九点见"
picture second-tab --status 4 tab:2 press:menu press:ok
picture client-marks --status 4 micoff:Zoë spkoff:Aiko goaway:Marek
picture full-channel --status 4 join:Mia join:Noah join:Hiro join:Finn
# The monochrome display, alone.
picture mono-channel-client-list --display mono --status 4 talk:Zoë
picture mono-menu --display mono --status 4 press:1 press:3 press:3 press:3
picture mono-message --display mono --status 4 private:Aiko:"Raid at nine? Bring potions and keys"
picture mono-move-channels --display mono --status 4 press:1 press:3 press:4 press:3 press:3 press:3 press:3
picture mono-own-mark --display mono --status 4 mutespeakers goaway:Marek talk:Zoë

if [ $check = no ]; then
    mkdir -p "$committed"
    for old in "$committed"/*.png; do
        [ -e "$old" ] || continue
        [ -e "$work/$(basename "$old")" ] || rm "$old"
    done
    for name in "${made[@]}"; do
        cp "$work/$name.png" "$committed/$name.png"
    done
    echo "wrote ${#made[@]} pictures to $committed/"
    exit 0
fi

passed=0
failed=0
fail() {
    echo "FAILED: $*"
    failed=$((failed + 1))
}
for name in "${made[@]}"; do
    if [ ! -e "$committed/$name.png" ]; then
        fail "$committed/$name.png is missing"
    elif ! "$diff" "$committed/$name.png" "$work/$name.png"; then
        fail "$committed/$name.png no longer shows what the emulator draws"
    elif ! grep -qF "($committed/$name.png)" README.md; then
        fail "README.md does not show $committed/$name.png"
    else
        passed=$((passed + 1))
    fi
done
for old in "$committed"/*.png; do
    [ -e "$old" ] || continue
    [ -e "$work/$(basename "$old")" ] || fail "$old is made by no step list here"
done
[ $failed -eq 0 ] || echo "scripts/make-pictures.sh draws them again: look at them before committing"
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
