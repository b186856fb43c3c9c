#!/usr/bin/env bash
# The display emulator's command line as a person types it: bad options and
# steps are refused before anything runs, first thing on one line that names
# what would be right; the tour runs on each kind of display; a hotkey step
# drives the plugin as the client's hotkey does. usage: emulator_test.sh EMULATOR
set -uo pipefail
emulator=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
report() {
    if [ "$2" = yes ]; then
        passed=$((passed + 1))
        echo "ok: $1"
    else
        failed=$((failed + 1))
        echo "FAILED: $1"
        echo "--- exit status $status; standard output:"
        head -c 3000 "$work/out"
        echo "--- standard error:"
        head -c 3000 "$work/err"
    fi
}

run() {
    "$emulator" --plain "$@" >"$work/out" 2>"$work/err"
    status=$?
}

# run_then ARGUMENTS... -- TEXT...: runs the ARGUMENTS; each TEXT is then in
# the array `texts`.
run_then() {
    local args=()
    while [ "$1" != -- ]; do
        args+=("$1")
        shift
    done
    shift
    texts=("$@")
    run "${args[@]}"
}

# holds FILE MISSING TEXT...: FILE holds every TEXT; one it does not clears
# the caller's `ok` and is told after MISSING.
holds() {
    local file=$1 missing=$2 text
    shift 2
    for text in "$@"; do
        grep -qF -- "$text" "$file" || {
            ok=no
            echo "$missing: $text"
        }
    done
}

# refused WHAT ARGUMENTS... -- TEXT...: exit 2, nothing printed on standard
# output (nothing ran), and the first line of standard error holds every TEXT.
refused() {
    local what=$1 ok=yes first text
    shift
    run_then "$@"
    [ "$status" -eq 2 ] || ok=no
    [ ! -s "$work/out" ] || ok=no
    first=$(head -n 1 "$work/err")
    for text in "${texts[@]}"; do
        case $first in
        *"$text"*) ;;
        *)
            ok=no
            echo "not on the first line of standard error: $text"
            ;;
        esac
    done
    report "$what" $ok
}

# ran WHAT ARGUMENTS... -- TEXT...: exit 0, and standard output, from the last
# "after" on (the display after the last step), holds every TEXT in order.
ran() {
    local what=$1 ok=yes
    shift
    run_then "$@"
    [ "$status" -eq 0 ] || ok=no
    [ ! -s "$work/err" ] || ok=no
    awk '/^after /{last=""} {last=last $0 "\n"} END{printf "%s", last}' "$work/out" >"$work/last"
    holds "$work/last" "not shown after the last step" "${texts[@]}"
    report "$what" $ok
}

refused "a status that is no number" --status abc -- "--status" "0 to 4" "'abc'"
refused "a status out of range" --status 9 -- "--status" "0 to 4" "'9'"
refused "a negative status" --status -1 -- "--status" "0 to 4"
refused "a status without its value" --status -- "--status needs a value"
refused "a display that does not exist" --display tv -- "--display" "colour, mono or both"
refused "an unknown option names the options" --bogus -- "'--bogus'" "--display" "--status"
refused "an unknown step names the steps" --status 4 talk:Zoë dance:Zoë -- "'dance:Zoë'" "press:NAME" \
    "hotkey:NAME" "renamechannel:OLD:NEW"
refused "an unknown button names the buttons" --status 4 press:enter -- "'enter'" \
    "ok left right cancel menu up down" "1 2 3 4"
refused "an unknown hotkey names the hotkeys" --status 4 hotkey:mute -- "'mute'" \
    "menu up down left right ok cancel clear log away"
refused "a step's number out of range" --status 4 status:5 -- "'status:5'" "0 to 4"
refused "a hold without a time" --status 4 hold:up:soon -- "'hold:up:soon'" "MS from 1"
refused "a colour button without the colour display points at its hotkey" --display mono --status 4 \
    press:ok -- "no colour display" "1 2 3 4" "hotkey:ok"

# shown WHAT TEXT...: the last run's standard output holds every TEXT
# somewhere, after whichever step.
shown() {
    local what=$1 ok=yes
    shift
    holds "$work/out" "not shown" "$@"
    report "$what" $ok
}

ran "the tour on the colour display ends on the list" -- "| --" "| Lobby (5)"
shown "the colour tour reaches the Message Log" "after hotkey:cancel:" "| Message Log"
ran "the tour on the monochrome display alone ends on the list" --display mono -- "| Lobby (5)" "|   Zoë"
shown "the monochrome tour reaches the Message Log with its own buttons" "after press:4:" "| Log 2/2"
ran "the tour on both displays ends on the list" --display both -- "| --" "| Lobby (5)" "|   Zoë"
shown "the tour on both reaches the Message Log on both" "| Message Log" "| Log 2/2"
ran "hotkeys drive the colour display" --status 4 hotkey:menu hotkey:down hotkey:down hotkey:ok -- \
    "| Message Log" "| No messages yet"
ran "hotkeys drive the monochrome display where it has no button" --display mono --status 4 hotkey:right \
    hotkey:left -- "| Help"
ran "OK's hotkey moves as the button does" --status 4 hotkey:right hotkey:down hotkey:ok -- "| Gaming (8)"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
