# Sourced by the scripts of bench/ that run the application: a virtual display
# and a dummy JACK server of the script's own, and helpers about processes.
# The script sets WORK (a scratch folder) and BUILD_DIR first; this file sets
# APP, DISPLAY, JACK_DEFAULT_SERVER and the XDG folders (WebKit writes there),
# and ends the display, the server and APP_PID when the script ends.

APP="$BUILD_DIR/app/Cornavox"
TOOL="$BUILD_DIR/offline/cornavox-offline"
[ -x "$APP" ] && [ -x "$TOOL" ] || { echo "build $BUILD_DIR first (scripts/build.sh $BUILD_DIR Release)" >&2; exit 2; }

# JACK keeps its table of servers (eight places, which every program on the
# machine shares) and its sockets in /dev/shm. Where the machine allows it, the
# script runs again with a /dev/shm of its own (an empty tmpfs in a mount
# namespace of its own; in user namespaces too when it is not root, the user
# mapped back to itself), so that its server needs no place in the machine's
# table and meets no other program's.
if [ -z "${NO_AUDIO_SERVER:-}" ] && [ -z "${CORNAVOX_OWN_SHM:-}" ]; then
    if [ "$(id -u)" -eq 0 ]; then
        OWN_SHM="unshare --mount --propagation private" BACK=""
    else
        OWN_SHM="unshare --map-root-user --mount --propagation private"
        BACK="unshare --map-user=$(id -u) --map-group=$(id -g)"
    fi
    MOUNT_SHM='mount -t tmpfs -o mode=1777 cornavox-shm /dev/shm && exec "$@"'
    # shellcheck disable=SC2086 # the commands are lists of words
    if $OWN_SHM sh -c "$MOUNT_SHM" sh $BACK true 2> /dev/null; then
        rmdir "$WORK" # the run again makes its own
        CORNAVOX_OWN_SHM=1 exec $OWN_SHM sh -c "$MOUNT_SHM" sh $BACK sh "bench/$(basename "$0")" "$@"
    fi
fi

XVFB_PID="" JACK_PID="" APP_PID=""
end_session() {
    # SIGTERM: a JACK server killed outright leaves its entry in JACK's shared
    # registry, which holds only a few servers.
    for pid in $APP_PID $JACK_PID $XVFB_PID; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap end_session EXIT INT TERM

export XDG_CACHE_HOME="$WORK/xdg-cache" XDG_DATA_HOME="$WORK/xdg-data" XDG_CONFIG_HOME="$WORK/xdg-config"

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$WORK/display" 2> "$WORK/xvfb.txt" &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$WORK/display")"

# NO_AUDIO_SERVER=1 before sourcing: no JACK server (the application opens no
# device). JACK_BLOCK: the server's block size (default 256).
if [ -z "${NO_AUDIO_SERVER:-}" ]; then
    export JACK_DEFAULT_SERVER="cornavox-bench-$$"
    jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p "${JACK_BLOCK:-256}" > "$WORK/jack.txt" 2>&1 &
    JACK_PID=$!
    if ! jack_wait --wait --timeout 20 > /dev/null 2>&1; then
        echo "the JACK server did not start:" >&2
        cat "$WORK/jack.txt" >&2
        if [ -z "${CORNAVOX_OWN_SHM:-}" ] && grep -q "Too many servers" "$WORK/jack.txt"; then
            echo "JACK's table of servers, which every program on this machine shares, is full, and this" \
                "machine gives the script no /dev/shm of its own (unshare: mount and user namespaces)" >&2
        fi
        exit 1
    fi
fi

# Starts the application (APP_PID) with its output in WORK/app.txt and
# app-errors.txt and waits up to 30 s for its first frame; false without one.
launch_app() {
    rm -f "$WORK/app.txt" # a line left by the run before would count as this one's
    "$APP" > "$WORK/app.txt" 2> "$WORK/app-errors.txt" &
    APP_PID=$!
    for _ in $(seq 600); do
        grep -qs "First frame painted" "$WORK/app.txt" && return 0
        sleep 0.05
    done
    return 1
}

# launch_app, ending the script with what the application printed when no
# frame came.
start_app() {
    launch_app || { echo "no first frame:" >&2; cat "$WORK/app.txt" "$WORK/app-errors.txt" >&2; exit 1; }
}

# Whether process $1 still runs (a zombie has ended).
running() {
    [ -r "/proc/$1/stat" ] && [ "$(sed 's/.*) //' "/proc/$1/stat" | cut -d' ' -f1)" != Z ]
}

# The processes below $1, one a line.
descendants() {
    for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
        echo "$child"
        descendants "$child"
    done
}

# Sends SIGINT to APP_PID and waits up to 15 s for it to end; false when it still runs.
interrupt_app() {
    kill -INT "$APP_PID"
    for _ in $(seq 300); do running "$APP_PID" || return 0; sleep 0.05; done
    ! running "$APP_PID"
}

# Installs the default library into a CORNAVOX_HOME in WORK (sets CORNAVOX_HOME
# and LIBRARY), configured as after a first run whose news were read, so that
# no first-run page covers the window.
install_default_library() {
    export CORNAVOX_HOME="$WORK/home"
    LIBRARY="$CORNAVOX_HOME/Cornavox/Library"
    "$TOOL" install-default-library "$LIBRARY" > "$WORK/install.txt"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<VORN_CONFIG version="3" hint_number="5"/>\n' \
        > "$LIBRARY/vorn_config.xml"
}

# Gives the library a user's own preset list: the default library's list, its
# preset renamed "My Pipes".
add_user_presets() {
    python3 - "$LIBRARY" <<'PYTHON'
import glob, sys, zipfile
library = sys.argv[1]
archive = zipfile.ZipFile(glob.glob(library + "/*.VNL")[0])
presets = archive.read([n for n in archive.namelist() if n.upper().endswith(".PST")][0])
open(library + "/vorn_preset.PST", "wb").write(presets.replace(b'NAME="Highland Pipes"', b'NAME="My Pipes"'))
PYTHON
}
