#!/bin/sh
# Starts of the application on the default library with one file of the
# library it must refuse, in a virtual display and a dummy JACK server of the
# script's own: for each file, the time from the process start to the first
# painted frame, the exit status on SIGTERM, and whether the configuration,
# preferences, device settings and user presets are as they were before.
#  - the preset picture (bagpipe_img/ghb.png): the first half of ghb.png, a
#    header of 30000 x 30000 over ten rows of data, a header of 2^31 - 1 a
#    side, an honest 30000 x 30000 picture, a named pipe, a link to a copy of
#    ghb.png outside the library, a link in a loop (ghb.png -> loop2.png ->
#    ghb.png) and a link to nothing;
#  - the device settings (local/vorn_audio_midi_conf_V3.xml): a named pipe,
#    elements nested 200,000 deep, a 400 MB document, and the older
#    vorn_audio_midi_conf.xml as a named pipe in their place; a broken file
#    must be kept aside (as .unreadable.xml) with its bytes;
#  - the what's-new page (local/evolutions_en.html, shown at start): a link to
#    /etc/passwd and a named pipe; the page must not be read.
# usage: [NO_AUDIO_SERVER=1] bench/refused-starts.sh [BUILD_DIR] [SCREENSHOT_DIR]
#   (a Release build; default: build. With SCREENSHOT_DIR, a screenshot of the
#   home screen with the good picture and with the first refused one.)
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
SHOTS=${2:-}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/cornavox-refused-XXXXXX")
. bench/virtual-session.sh

install_default_library
PICTURE="$LIBRARY/bagpipe_img/ghb.png"
[ -f "$PICTURE" ] || { echo "the default library has no picture (a build without the interface)" >&2; exit 2; }
add_user_presets
mkdir -p "$WORK/outside" "$WORK/saved"
cp "$PICTURE" "$WORK/ghb.png"
cp "$PICTURE" "$WORK/outside/ghb.png"

SAVED="vorn_config.xml local/vorn_prefs.xml local/vorn_audio_midi_conf_V3.xml vorn_preset.PST"

screenshot() {
    [ -n "$SHOTS" ] || return 0
    mkdir -p "$SHOTS"
    sleep 1 # the alert window opens after the first frame
    import -window root "$SHOTS/$1.png"
}

# Ends the application with SIGTERM and waits for it; its exit status in STATUS.
terminate_app() {
    kill -TERM "$APP_PID"
    STATUS=0
    wait "$APP_PID" || STATUS=$?
    APP_PID=""
}

# The first start of a home writes its settings: what every start after must keep.
start_app
screenshot good-picture
terminate_app
[ "$STATUS" = 0 ] || { echo "the start with the good picture ended with $STATUS" >&2; exit 1; }
# (Without an audio server no device settings are written: absent is kept as absent.)
for f in $SAVED; do
    mkdir -p "$(dirname "$WORK/saved/$f")"
    [ ! -e "$LIBRARY/$f" ] || cp "$LIBRARY/$f" "$WORK/saved/$f"
done
same() { if [ -e "$WORK/saved/$1" ]; then cmp -s "$LIBRARY/$1" "$WORK/saved/$1"; else [ ! -e "$LIBRARY/$1" ]; fi; }

python3 - "$WORK" <<'EOF'
import struct, sys, zlib
work = sys.argv[1]
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
def png(path, width, height, rows):
    compressor = zlib.compressobj(9)
    row = b"\0" * (1 + width * 4)
    data = b"".join(compressor.compress(row) for _ in range(rows)) + compressor.flush()
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                  + chunk(b"IDAT", data) + chunk(b"IEND", b""))
good = open(work + "/ghb.png", "rb").read()
open(work + "/half.png", "wb").write(good[:len(good) // 2])
png(work + "/lying-header.png", 30000, 30000, 10)
png(work + "/largest-header.png", 2**31 - 1, 2**31 - 1, 0)
png(work + "/honest-huge.png", 30000, 30000, 30000)
EOF

python3 - "$WORK" <<'EOF'
import sys
work = sys.argv[1]
with open(work + "/deep.xml", "w") as out:
    out.write('<?xml version="1.0" encoding="UTF-8"?>\n<DEVICESETUP>' + "<a>" * 200000 + "</a>" * 200000
              + "</DEVICESETUP>\n")
with open(work + "/huge.xml", "w") as out:
    out.write('<?xml version="1.0" encoding="UTF-8"?>\n<DEVICESETUP deviceType="ALSA">\n')
    line = "<!-- " + "x" * 1000 + " -->\n"
    for _ in range(400 * 1000):
        out.write(line)
    out.write("</DEVICESETUP>\n")
EOF

DEVICES="$LIBRARY/local/vorn_audio_midi_conf_V3.xml"
KEPT_DEVICES="$LIBRARY/local/vorn_audio_midi_conf_V3.unreadable.xml"
OLDER_DEVICES="$LIBRARY/vorn_audio_midi_conf.xml"
PAGE="$LIBRARY/local/evolutions_en.html"
CONFIGURATION="$LIBRARY/vorn_config.xml"
cp "$CONFIGURATION" "$WORK/configuration.xml"
[ ! -e "$DEVICES" ] || cp "$DEVICES" "$WORK/devices.xml"

# Puts the library as it was, then the case's file in place.
prepare() {
    rm -f "$PICTURE" "$LIBRARY/bagpipe_img/loop2.png" "$DEVICES" "$KEPT_DEVICES" "$OLDER_DEVICES" "$PAGE"
    cp "$WORK/ghb.png" "$PICTURE"
    [ ! -e "$WORK/devices.xml" ] || cp "$WORK/devices.xml" "$DEVICES"
    cp "$WORK/configuration.xml" "$CONFIGURATION"
    cp "$WORK/configuration.xml" "$WORK/saved/vorn_config.xml"
    case $1 in
        picture-named-pipe) rm -f "$PICTURE"; mkfifo "$PICTURE" ;;
        picture-link-outside) rm -f "$PICTURE"; ln -s "$WORK/outside/ghb.png" "$PICTURE" ;;
        picture-link-loop) rm -f "$PICTURE"; ln -s loop2.png "$PICTURE"; ln -s ghb.png "$LIBRARY/bagpipe_img/loop2.png" ;;
        picture-link-to-nothing) rm -f "$PICTURE"; ln -s gone.png "$PICTURE" ;;
        picture-*) cp "$WORK/${1#picture-}.png" "$PICTURE" ;;
        devices-named-pipe) rm -f "$DEVICES"; mkfifo "$DEVICES" ;;
        devices-older-named-pipe) rm -f "$DEVICES"; mkfifo "$OLDER_DEVICES" ;;
        devices-*) cp "$WORK/${1#devices-}.xml" "$DEVICES" ;;
        page-*)
            # The page shows at start while there is news unread.
            sed 's/hint_number="5"/hint_number="1"/' "$WORK/configuration.xml" > "$CONFIGURATION"
            cp "$CONFIGURATION" "$WORK/saved/vorn_config.xml"
            case $1 in
                page-link-outside) ln -s /etc/passwd "$PAGE" ;;
                page-named-pipe) mkfifo "$PAGE" ;;
            esac
            ;;
    esac
}

result=0
for case in picture-half picture-lying-header picture-largest-header picture-honest-huge picture-named-pipe \
    picture-link-outside picture-link-loop picture-link-to-nothing devices-named-pipe devices-older-named-pipe devices-deep devices-huge \
    page-link-outside page-named-pipe; do
    prepare "$case"
    if ! launch_app; then
        if running "$APP_PID"; then
            echo "$case: no first frame within 30 s; killed"
            kill -KILL "$APP_PID"
        fi
        STATUS=0
        wait "$APP_PID" || STATUS=$?
        APP_PID=""
        echo "$case: no first frame; exit status $STATUS"
        result=1
        continue
    fi
    started=$(sed -n 's/First frame painted \([0-9]*\) ms.*/\1/p' "$WORK/app.txt")
    [ "$case" = picture-half ] && screenshot refused-picture
    terminate_app
    kept=yes
    for f in $SAVED; do
        case $case in devices-*) [ "$f" = local/vorn_audio_midi_conf_V3.xml ] && continue ;; esac
        same "$f" || kept="no ($f changed)"
    done
    case $case in
        devices-deep | devices-huge)
            # Left in place, or kept aside once the settings were saved anew.
            { cmp -s "$DEVICES" "$WORK/${case#devices-}.xml" || cmp -s "$KEPT_DEVICES" "$WORK/${case#devices-}.xml"; } \
                || kept="no (the broken device settings were lost: $(ls "$LIBRARY/local" | tr '\n' ' '))" ;;
        page-*)
            grep -q "Page not shown: $PAGE" "$WORK/app.txt" || kept="$kept, but the page was not refused" ;;
    esac
    echo "$case: first frame after $started ms; exit status on SIGTERM $STATUS; settings and presets kept: $kept"
    { [ "$STATUS" = 0 ] && [ "$kept" = yes ]; } || result=1
done
exit $result
