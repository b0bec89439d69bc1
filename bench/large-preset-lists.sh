#!/bin/sh
# Starts of the application on the default library, in a virtual display and
# a dummy JACK server of the script's own.
#
# With three library folders holding one preset list of nearly 64 MiB each
# (the default preset copied under new names):
#  - the time from the process start to the first painted frame and the peak
#    resident memory of the process by then (median of 3 starts);
#  - the time SIGTERM takes to end the application when it comes one second
#    into the start (median of 3);
#  - whether the start warned about the lists it left out, and whether the
#    user's own list ("My Pipes" in vorn_preset.PST) was kept.
#
# With the largest user list the build accepts (vorn_preset.PST of nearly the
# limit that cornavox-offline names when given a larger one, which must be
# refused and kept) and no other large list:
#  - the time to the first painted frame and the peak memory by then;
#  - the time SIGTERM takes to end the application after the first frame, and
#    when it comes one second into the start (median of 3 each);
#  - for each SIGTERM, how long after it the configuration, the preferences
#    and the device settings were on disk (what a SIGKILL a few seconds later
#    leaves), or that one was not written.
# usage: [LIST_MIB=64] bench/large-preset-lists.sh [BUILD_DIR]
#   (a Release build; default: build. LIST_MIB: the size of each of the three
#   folders' lists.)
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/cornavox-lists-XXXXXX")
# A block of at most 3 ms, which the first start chooses and saves as its
# device settings: each quit then saves them again.
export JACK_BLOCK="${JACK_BLOCK:-128}"
. bench/virtual-session.sh

install_default_library
add_user_presets
USER_LIST="$WORK/user-list.PST"
cp "$LIBRARY/vorn_preset.PST" "$USER_LIST"

# A large list at $1 of at most $3 bytes less 64 KiB: the user's preset again
# and again, named "$2 N", in folders of 999 named "$2-K".
write_large_list() {
    python3 - "$USER_LIST" "$@" <<'EOF'
import re, sys
source, path, prefix, size = sys.argv[1], sys.argv[2], sys.argv[3].encode(), int(sys.argv[4])
preset = re.search(rb"<PRESET\b.*?</PRESET>", open(source, "rb").read(), re.S).group(0)
limit = size - 64 * 1024
with open(path, "wb") as out:
    out.write(b'<?xml version="1.0" encoding="UTF-8"?>\r\n<VORN_PRESET_LIST>\r\n')
    written, count = 0, 0
    while written + len(preset) + 200 < limit:
        if count % 999 == 0:
            if count:
                out.write(b"</LIST_GROUP>\r\n")
            out.write(b'<LIST_GROUP NAME="%s-%d">\r\n' % (prefix, count // 999))
        piece = re.sub(rb'NAME="[^"]*"', b'NAME="%s %d"' % (prefix, count), preset, count=1) + b"\r\n"
        out.write(piece)
        written += len(piece) + 40
        count += 1
    out.write(b"</LIST_GROUP>\r\n</VORN_PRESET_LIST>\r\n")
EOF
}

median() { sort -n "$1" | sed -n 2p; }
values() { tr '\n' ' ' < "$1"; }

# Starts the application and waits for its first frame; appends the time it
# took to $WORK/frames and the peak resident memory by then to $WORK/peaks.
start_to_first_frame() {
    if ! launch_app; then
        echo "no first frame within 30 s" >&2
        kill -KILL "$APP_PID"
        exit 1
    fi
    sed -n 's/First frame painted \([0-9]*\) ms.*/\1/p' "$WORK/app.txt" >> "$WORK/frames"
    awk '/^VmHWM:/ { print int($2 / 1024) }' "/proc/$APP_PID/status" >> "$WORK/peaks"
}

# The three large lists, within the old limit of 64 MiB a list.
for n in 1 2 3; do
    mkdir -p "$LIBRARY/Large $n"
    write_large_list "$LIBRARY/Large $n/large.PST" "Large $n" $((${LIST_MIB:-64} * 1024 * 1024))
done
echo "lists: $(cd "$LIBRARY" && stat -c '%n %s bytes' vorn_preset.PST */*.PST | paste -sd';' | sed 's/;/; /g')"

# Starts, each ended by SIGTERM once its first frame is painted.
: > "$WORK/frames"; : > "$WORK/peaks"
for _ in 1 2 3; do
    start_to_first_frame
    # The warnings of the start open once the window is up.
    alert=no
    for _ in $(seq 100); do
        if xdotool search --name "^Preset lists left out$" > /dev/null 2>&1; then alert=yes; break; fi
        sleep 0.05
    done
    kill -TERM "$APP_PID"
    wait "$APP_PID" || true
    APP_PID=""
done
echo "start to first painted frame (ms): $(values "$WORK/frames")- median $(median "$WORK/frames") ms"
echo "peak resident memory by then (MiB): $(values "$WORK/peaks")- median $(median "$WORK/peaks") MiB"
echo "the window's alert \"Preset lists left out\" shown after the first frame of the last start: $alert"
echo "lists left out, as cornavox-offline presets reads the library:"
"$TOOL" presets 2>&1 > /dev/null | sed -n "s|^unreadable preset list: $LIBRARY/|  |p"

# The milliseconds from $2 (nanoseconds since the epoch) to the last write of
# $LIBRARY/$1, when that came after it; nothing otherwise.
written_after() {
    [ -e "$LIBRARY/$1" ] || return 0
    written=$(stat -c %.9Y "$LIBRARY/$1" | tr -d .)
    [ "$written" -le "$2" ] || echo $(((written - $2) / 1000000))
}

# Sends SIGTERM to APP_PID and waits up to 60 s for it to end; appends the
# milliseconds it took to $1, and to $2 one line of how many milliseconds
# after the signal the configuration, the preferences and the device settings
# were first written ("-" for one not written after it). The files are looked
# at every 25 ms: a write seen is the first or one in the 25 ms after it.
terminate_and_time() {
    start=$(date +%s%N)
    kill -TERM "$APP_PID"
    config="" preferences="" devices=""
    look() {
        [ -n "$config" ] || config=$(written_after vorn_config.xml "$start")
        [ -n "$preferences" ] || preferences=$(written_after local/vorn_prefs.xml "$start")
        [ -n "$devices" ] || devices=$(written_after local/vorn_audio_midi_conf_V3.xml "$start")
    }
    for _ in $(seq 2400); do
        look
        running "$APP_PID" || break
        sleep 0.025
    done
    if running "$APP_PID"; then
        echo "SIGTERM not answered within 60 s" >&2
        kill -KILL "$APP_PID"
    fi
    end=$(date +%s%N)
    look
    wait "$APP_PID" || true
    APP_PID=""
    echo $(((end - start) / 1000000)) >> "$1"
    echo "${config:--} ${preferences:--} ${devices:--}" >> "$2"
}

# The saves of $1 (lines of terminate_and_time): for each file, the runs that
# wrote it after the signal, and the latest of those first writes.
report_saves() {
    awk '{ for (i = 1; i <= 3; ++i) if ($i != "-") { n[i]++; if ($i > last[i]) last[i] = $i } }
         END {
             split("configuration preferences device-settings", name, " ")
             for (i = 1; i <= 3; ++i)
                 printf "  %s written in %d of %d runs%s\n", name[i], n[i], NR,
                        n[i] ? sprintf(", at most %d ms after the signal", last[i]) : ""
         }' "$1"
}

# SIGTERM one second into a start, three times: the time until the process
# has ended, and when it wrote what it saves.
terminate_early() {
    : > "$WORK/answers"; : > "$WORK/early-saves"
    for _ in 1 2 3; do
        "$APP" > "$WORK/app.txt" 2> "$WORK/app-errors.txt" &
        APP_PID=$!
        sleep 1
        terminate_and_time "$WORK/answers" "$WORK/early-saves"
    done
    echo "SIGTERM 1 s into the start answered after (ms): $(values "$WORK/answers")- median $(median "$WORK/answers") ms"
}

terminate_early

if cmp -s "$USER_LIST" "$LIBRARY/vorn_preset.PST"; then kept=yes; else kept=no; fi
echo "the user's list kept as it was: $kept"

# The largest user list the build accepts: a larger one (sparse, never read)
# is refused with the limit in its reason; cornavox-offline changes nothing.
echo
rm -rf "$LIBRARY/Large 1" "$LIBRARY/Large 2" "$LIBRARY/Large 3"
printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<VORN_PRESET_LIST>' > "$LIBRARY/vorn_preset.PST"
truncate -s 4G "$LIBRARY/vorn_preset.PST"
"$TOOL" presets > "$WORK/presets.txt" 2> "$WORK/presets-errors.txt"
LIMIT=$(sed -n 's|^unreadable preset list: .*/vorn_preset.PST: larger than \([0-9]*\) bytes$|\1|p' "$WORK/presets-errors.txt")
[ -n "$LIMIT" ] || { echo "a 4 GiB user list was not refused for its size:" >&2; cat "$WORK/presets-errors.txt" >&2; exit 1; }
[ "$(stat -c %s "$LIBRARY/vorn_preset.PST")" = 4294967296 ] || { echo "the refused user list was not kept" >&2; exit 1; }
echo "the largest user list accepted: $LIMIT bytes; a larger one refused and kept, and with it" \
    "cornavox-offline presets lists $(grep -c "	preset	" "$WORK/presets.txt") presets of the other lists"

write_large_list "$LIBRARY/vorn_preset.PST" "Mine" "$LIMIT"
echo "user list: $(stat -c %s "$LIBRARY/vorn_preset.PST") bytes, $(grep -c "<PRESET " "$LIBRARY/vorn_preset.PST") presets"
cp "$LIBRARY/vorn_preset.PST" "$USER_LIST"

: > "$WORK/frames"; : > "$WORK/peaks"; : > "$WORK/answers"; : > "$WORK/saves"
for _ in 1 2 3; do
    start_to_first_frame
    terminate_and_time "$WORK/answers" "$WORK/saves"
done
echo "start to first painted frame (ms): $(values "$WORK/frames")- median $(median "$WORK/frames") ms"
echo "peak resident memory by then (MiB): $(values "$WORK/peaks")- median $(median "$WORK/peaks") MiB"
echo "SIGTERM after the first frame answered after (ms): $(values "$WORK/answers")- median $(median "$WORK/answers") ms"
report_saves "$WORK/saves"

terminate_early
report_saves "$WORK/early-saves"

if cmp -s "$USER_LIST" "$LIBRARY/vorn_preset.PST"; then kept=yes; else kept=no; fi
echo "the user's list kept as it was: $kept"
