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
    "hotkey:NAME" "wait:MS" "settings" "setting:NAME" "renamechannel:OLD:NEW"
refused "an unknown button names the buttons" --status 4 press:enter -- "'enter'" \
    "ok left right cancel menu up down" "1 2 3 4"
refused "an unknown hotkey names the hotkeys" --status 4 hotkey:mute -- "'mute'" \
    "menu up down left right ok cancel clear log away"
refused "a step's number out of range" --status 4 status:5 -- "'status:5'" "0 to 4"
refused "a hold without a time" --status 4 hold:up:soon -- "'hold:up:soon'" "MS from 1"
refused "a colour button without the colour display points at its hotkey" --display mono --status 4 \
    press:ok -- "no colour display" "1 2 3 4" "hotkey:ok"
refused "an unknown setting names the settings" --status 4 setting:volume -- "'volume'" "'setting:volume'" \
    "private channel server pokes stay tabs"
refused "a setting step without its name" --status 4 setting: -- "'setting:' needs a value: setting:NAME"
refused "settings takes no value" --status 4 settings:stay -- "'settings:stay'" "takes no value"
for ms in 0 60001 soon 1.5 -5; do
    refused "a wait of '$ms'" --status 4 wait:"$ms" -- "'wait:$ms'" "MS from 1 to 60000"
done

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

# Every step the emulator takes is one --help describes.
run --status 4 nosuchstep
forms=$(sed -n "s/.*the steps are \([^(]*\) (--help.*/\1/p" "$work/err")
"$emulator" --help >"$work/help"
described=yes
[ -n "$forms" ] || described=no
for form in $forms; do
    grep -qE -- "^  $form( |\$)" "$work/help" || {
        described=no
        echo "not in --help: $form"
    }
done
report "--help describes every step" "$described"

# The Settings screen opened as a user opens it, from wherever the display is,
# and a setting stepped on: the rows after the last step, " > " on the selected one.
downs() { printf 'press:down %.0s' $(seq "$1"); }
ran "settings opens from the list on its first row" --status 4 settings -- "| Settings" \
    "|  > Private messages: on" "|    Messages stay: until OK" "|    Other tabs: shown"
ran "settings opens from Move Channels" --status 4 press:right settings -- "|  > Private messages: on"
# shellcheck disable=SC2046
ran "settings finds its entry above the Menu's last row" --status 4 press:menu $(downs 7) settings -- \
    "|  > Private messages: on"
ran "settings opens without a connection" --status 0 settings -- "|  > Private messages: on"
ran "settings leaves the Settings screen as it is" --status 4 setting:pokes settings -- "|  > Pokes: off" \
    "|    Private messages: on"
ran "setting:stay steps Messages stay on and says the row" --status 4 setting:stay -- \
    'after setting:stay, now "Messages stay: 10 s":' "|  > Messages stay: 10 s" "|    Private messages: on"
ran "Messages stay comes round to until OK" --status 4 setting:stay setting:stay setting:stay setting:stay -- \
    'now "Messages stay: until OK"' "|  > Messages stay: until OK"
ran "a setting step moves up from a lower row" --status 4 setting:tabs setting:channel -- \
    'now "Channel messages: off"' "|  > Channel messages: off" "|    Other tabs: hidden"
ran "each on/off setting toggles its own row" --status 4 setting:private setting:server setting:pokes -- \
    "|    Private messages: off" "|    Channel messages: on" "|    Server messages: off" "|  > Pokes: off"
ran "the setting reaches the plugin: a private message neither shown nor logged once they are off" \
    --status 4 setting:private press:cancel press:cancel private:Zoë:hi hotkey:log -- "| Message Log" \
    "| No messages yet"
ran "on the monochrome display alone the hotkeys open Settings" --display mono --status 4 settings -- \
    "| Settings" "| > Private messages: on" "|   Server messages: on"
ran "the monochrome display pages on to the setting" --display mono --status 4 setting:tabs -- \
    'now "Other tabs: hidden"' "| > Other tabs: hidden" "|   Pokes: on"
ran "under a message on the monochrome display the steps find their way unseen" --display mono --status 4 \
    press:1 press:3 press:3 private:Zoë:hi setting:stay hotkey:clear -- "| > Messages stay: 10 s" \
    "|   Other tabs: shown"
shown "a row under the message is not reported" "after setting:stay:"
ran "with both displays the colour buttons step it on both" --display both --status 4 setting:server -- \
    "|  > Server messages: off" "| > Server messages: off"

# A wait lasts as long as asked, with the emulator asleep: its processor time
# stays a small part of it. The display is shown after it as after any step.
TIMEFORMAT='%R %U %S'
{ time run --status 4 wait:1500; } 2>"$work/times"
read -r real user system <"$work/times"
waited=yes
[ "$status" -eq 0 ] || waited=no
grep -qF "after wait:1500:" "$work/out" || waited=no
awk -v r="$real" -v u="$user" -v s="$system" 'BEGIN { exit !(r >= 1.5 && u + s < r / 4) }' || {
    waited=no
    echo "wall $real s, user $user s, system $system s"
}
report "a wait lasts its time without keeping the processor busy" "$waited"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
