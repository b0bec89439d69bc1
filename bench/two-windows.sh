#!/bin/sh
# Two windows of the Release application on one library (the default library
# with the user's own preset "My Pipes"), in a virtual display and a dummy JACK
# server of the script's own, driven through their windows. For each kind of
# save and quit it prints what each window did and what the library kept:
#  - save as: A saves "From A one", B "From B", A "From A two", then B quits
#    and A quits, or A quits first;
#  - delete: B deletes its current preset;
#  - a setting: A turns the volume down and quits, then B quits;
#  - quits by the close button, SIGTERM, and A killed with SIGKILL, after
#    which the next start holds the library and saves.
# usage: bench/two-windows.sh [BUILD_DIR]   (a Release build; default: build)
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/cornavox-two-windows-XXXXXX")
. bench/virtual-session.sh

install_default_library
add_user_presets
cp -a "$CORNAVOX_HOME" "$WORK/pristine"

# Places in the window (below its 26-pixel title bar): the home screen's
# "Save as" and "Delete", the save dialog's name field and "Save", the volume
# knob and the close button.
SAVE_AS="294 221" DELETE="589 221" NAME_FIELD="572 139" SAVE="355 250" VOLUME="726 175" CLOSE="1007 13"

# start_window A|B: starts an instance and waits up to 60 s for its window.
start_window() {
    "$APP" > "$WORK/$1.txt" 2> "$WORK/$1-errors.txt" &
    eval "PID_$1=$!"
    APP_PID="${PID_A:-} ${PID_B:-}" # ended with the session
    for _ in $(seq 1200); do
        if grep -qs "First frame painted" "$WORK/$1.txt"; then
            eval "WINDOW_$1=\$(xdotool search --all --onlyvisible --pid \$PID_$1 --name '^Cornavox - Tollstead\$' | head -n 1)"
            [ -n "$(eval echo "\$WINDOW_$1")" ] && return 0
        fi
        sleep 0.05
    done
    echo "window $1 did not start:" >&2
    cat "$WORK/$1.txt" "$WORK/$1-errors.txt" >&2
    exit 1
}

# click A|B X Y: raises the window (the two lie one over the other) and clicks in it.
click() {
    window=$(eval echo "\$WINDOW_$1")
    xdotool windowraise "$window" mousemove --window "$window" $2 $3 click 1
}

save_as() {
    click "$1" $SAVE_AS
    click "$1" $NAME_FIELD
    xdotool key --clearmodifiers ctrl+a type --clearmodifiers --delay 20 "$2"
    click "$1" $SAVE
}

# alert A|B TITLE: "yes" when the window shows that alert within 20 s (closed
# then by its OK button), else "no".
alert() {
    pid=$(eval echo "\$PID_$1")
    for _ in $(seq 400); do
        shown=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$2\$" 2> /dev/null | head -n 1 || true)
        if [ -n "$shown" ]; then
            size=$(xdotool getwindowgeometry "$shown" | sed -n 's/.*Geometry: //p')
            xdotool windowraise "$shown" mousemove --window "$shown" $((${size%x*} / 2)) $((${size#*x} - 22)) click 1
            echo yes
            return
        fi
        sleep 0.05
    done
    echo no
}

# until_listed NAME: waits up to 20 s for the user list to hold the preset; "yes" or "no".
until_listed() {
    for _ in $(seq 400); do
        grep -aqs "NAME=\"$1\"" "$LIBRARY/vorn_preset.PST" && { echo yes; return; }
        sleep 0.05
    done
    echo no
}

listed() { grep -aqs "NAME=\"$1\"" "$LIBRARY/vorn_preset.PST" && echo yes || echo no; }

# quit A|B close|TERM|KILL: ends the window and waits for it; its exit status in STATUS.
quit() {
    pid=$(eval echo "\$PID_$1")
    case $2 in
        close) click "$1" $CLOSE ;;
        *) kill "-$2" "$pid" ;;
    esac
    STATUS=0
    wait "$pid" 2> /dev/null || STATUS=$? # without the shell's "Killed"
    eval "PID_$1="
    APP_PID="${PID_A:-} ${PID_B:-}"
}

# The library's files with their checksums, to tell whether a quit wrote any.
snapshot() { (cd "$LIBRARY" && find . -type f ! -name '.*.tmp' -exec md5sum {} + | sort); }

fresh() {
    rm -rf "$CORNAVOX_HOME"
    cp -a "$WORK/pristine" "$CORNAVOX_HOME"
    start_window A
    start_window B
    in_use=$(alert B "Library in use")
}

volume() { sed -n 's/.* Volume="\([^"]*\)".*/\1/p' "$LIBRARY/local/vorn_prefs.xml" 2> /dev/null; }

# B's quit, with whether it changed any file of the library: B_QUIT_STATUS, B_WROTE.
quit_b() {
    before=$(snapshot)
    quit B "$1"
    B_QUIT_STATUS=$STATUS
    [ "$before" = "$(snapshot)" ] && B_WROTE=no || B_WROTE=yes
}

for order in "B A" "A B"; do
    fresh
    save_as A "From A one"
    a_one=$(until_listed "From A one")
    save_as B "From B"
    refused=$(alert B "Preset not saved")
    save_as A "From A two"
    a_two=$(until_listed "From A two")
    if [ "$order" = "B A" ]; then
        quit_b close
        quit A close
    else
        quit A close
        quit_b close
    fi
    echo "save as in A, B, A, then ${order% *} quits, then ${order#* } (close buttons): B said \"Library in use\":" \
        "$in_use; B's save refused (\"Preset not saved\"): $refused; kept: \"From A one\" $(listed "From A one")," \
        "\"From A two\" $(listed "From A two"), \"From B\" $(listed "From B"); B's quit wrote a file: $B_WROTE;" \
        "exit statuses A $STATUS, B $B_QUIT_STATUS"
done
DEFAULT_VOLUME=$(volume) # nobody turned it

fresh
click B $DELETE
refused=$(alert B "Preset not deleted")
quit_b TERM
quit A TERM
echo "delete in B, then SIGTERM to B, then A: B refused (\"Preset not deleted\"): $refused; \"My Pipes\" kept:" \
    "$(listed "My Pipes"); B's quit wrote a file: $B_WROTE; exit statuses A $STATUS, B $B_QUIT_STATUS"

fresh
xdotool windowraise "$WINDOW_A" mousemove --window "$WINDOW_A" $VOLUME click --repeat 10 --delay 30 5
quit A close
after_a=$(volume)
quit_b close
echo "volume turned down in A (from $DEFAULT_VOLUME), A quits, then B (close buttons): volume $after_a after A's" \
    "quit, $(volume) after B's; B's quit wrote a file: $B_WROTE; exit statuses A $STATUS, B $B_QUIT_STATUS"

fresh
quit A KILL
killed=$STATUS
start_window A
in_use_again=$(alert A "Library in use")
save_as A "After a kill"
saved=$(until_listed "After a kill")
quit A close
quit_b close
echo "A killed with SIGKILL (exit status $killed), started again beside B: said \"Library in use\":" \
    "$in_use_again; its save as kept: $saved; B's quit after it wrote a file: $B_WROTE;" \
    "exit statuses A $STATUS, B $B_QUIT_STATUS"
