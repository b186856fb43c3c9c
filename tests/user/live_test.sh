#!/usr/bin/env bash
# The live emulator as a person uses it: started on a terminal (a tmux pane of
# its own server), keys typed with send-keys, the screen read back with
# capture-pane after each. usage: live_test.sh EMULATOR
set -uo pipefail
emulator=$1
work=$(mktemp -d)
socket=$work/tmux
cleanup() {
    tmux -S "$socket" kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The pane stays after the emulator ends, so its last words and its exit
# status can be read.
printf 'set -g remain-on-exit on\n' >"$work/tmux.conf"
# session ARGUMENTS...: the emulator started live with them, in a fresh pane.
session() {
    tmux -S "$socket" kill-server 2>/dev/null
    tmux -S "$socket" -f "$work/tmux.conf" new-session -d -x 100 -y 32 -e LANG=C.UTF-8 \
        "'$emulator' --live $*; echo \"live emulator exit status: \$?\"" || exit 1
}

# With the pane's history: once the emulator has ended, tmux's own "Pane is
# dead" line scrolls the first line of what it printed last out of view.
screen() { tmux -S "$socket" capture-pane -p -S -; }

# What the emulator draws reaches the pane a moment after the key; look again
# until the pane shows the text, for at most ten seconds.
shows() {
    local i
    for ((i = 0; i < 200; i++)); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.05
    done
    return 1
}

passed=0
failed=0
# expect WHAT KEYS TEXT...: after typing KEYS (tmux key names, none for "") the
# screen changes and shows every TEXT; a TEXT that begins with ! is one the
# screen shows no more once the others are shown.
expect() {
    local what=$1 keys=$2 before text ok=yes
    shift 2
    before=$(screen)
    # shellcheck disable=SC2086
    [ -z "$keys" ] || tmux -S "$socket" send-keys $keys
    for text in "$@"; do
        [ "${text#!}" = "$text" ] || continue
        shows "$text" || { ok=no; echo "not shown: $text"; }
    done
    for text in "$@"; do
        [ "${text#!}" != "$text" ] || continue
        ! screen | grep -qF -- "${text#!}" || { ok=no; echo "still shown: ${text#!}"; }
    done
    if [ -n "$keys" ] && [ "$(screen)" = "$before" ]; then
        ok=no
        echo "the screen did not change"
    fi
    if [ $ok = yes ]; then
        passed=$((passed + 1))
        echo "ok: $what"
    else
        failed=$((failed + 1))
        echo "FAILED: $what; the screen:"
        screen
    fi
}

session
expect "starts connected on Lobby's list" "" "Lobby (5)" "Zoë" "talking: nobody" "microphone on"
expect "m opens the Menu" m "│ Menu" " > Channel Client List"
expect "Down moves the selector" Down " > Move Channels"
expect "Enter chooses Move Channels, on your own channel" Enter "Move (Page 1/3)" " > Lobby"
expect "Esc goes back to the list" Escape "Lobby (5)"
expect "t makes someone talk" t "│ Zoë " "talking: Zoë"
expect "s stops the newest talker" s "│ -- " "talking: nobody"
expect "w makes someone in another channel whisper" w "│ Björn (whisper)" "talking: Björn"
expect "s stops the whisper" s "│ -- " "talking: nobody"
expect "c brings a channel message" c " - Channel"
expect "L opens the Message Log through the client's hotkey" L "│ Message Log" "Message: 1 / 1" "> hotkey:log"
expect "Esc goes back to the list again" Escape "Lobby (5)"
expect "p brings a private message" p " - Private"
expect "C clears it through the client's hotkey" C "> hotkey:clear" "!- Private"
expect "j makes someone join" j "Lobby (6)" "Mia"
expect "G sends the last one in your channel away" G "Mia [away]"
expect "u mutes the microphone in the client" u "Lobby (6) [mic off]" "microphone muted"
expect "o mutes the speakers in the client" o "Lobby (6) [spk off]" "speakers muted"
expect "a sets you away in the client" a "Lobby (6) [away]" "you away"
expect "S opens Settings through the display's buttons" S "│ Settings" " > Private messages: on" "> settings"
expect "T steps Messages stay on and says so" T " > Messages stay: 10 s" "> setting:stay: Messages stay: 10 s"
expect "Esc goes back to the Menu, on Settings" Escape "│ Menu" " > Settings"
expect "S from the Menu opens Settings again" S " > Private messages: on" "    Messages stay: 10 s"
expect "Tab switches to the second server" Tab "tab 2 of 2: Night Owls"
expect "d disconnects it" d "(disconnected)" "Korvane LCD Display for TS3"
expect "q quits through the plugin's shutdown" q "PLUGIN: shutdown"
expect "the emulator then exits with 0" "" "live emulator exit status: 0"

# The monochrome display alone: the colour display's keys press the client's
# hotkeys for its buttons.
session --display mono
expect "starts on the monochrome list" "" "│ Lobby (5)" "Zoë"
expect "m opens the Menu through its hotkey" m "> hotkey:menu" "> Channel Client List"
expect "F3 is the monochrome Down" F3 "> press:3" "> Move Channels"
expect "Esc goes back through Cancel's hotkey" Escape "> hotkey:cancel" "│ Lobby (5)"
expect "Right opens Move Channels through its hotkey" Right "> hotkey:right" "Move (Page 1/7)"
expect "S opens Settings through the hotkeys" S "│ Settings" "> Private messages: on" "> settings"
expect "T pages on to Messages stay and steps it" T "> Messages stay: 10 s" "> setting:stay: Messages stay: 10 s"
expect "q quits the monochrome session too" q "live emulator exit status: 0"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
