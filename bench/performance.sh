# Sourced by the comparison scripts: the performance they render. A melody note
# every 0.25 s over the drones (a standard MIDI file on the General MIDI bag
# pipe), played by the default library's "Redpipe - GHB Standard" chanter
# with its second voice and three drones, in a temporary folder that is
# removed on exit.
#
# prepare_performance TOOL SECONDS: installs the default library and writes
# the sequence. Then: render_performance TOOL OUT [ARGS...] renders it with
# cornavox-offline at $RATE Hz as 16-bit WAV; EFFECTS holds the settings that
# switch every effect (and the valve noise) on.

RATE=${RATE:-48000}
EFFECTS=()
for key in REV_CHT_ON REV_DRO_ON EQ_CHT_ON EQ_DRO_ON SPREAD_ON DELAY_ON FLANGER_ON VIBRATO_ON HUMANIZE_ON VALVE_ON; do
    EFFECTS+=(--set "$key=1")
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export CORNAVOX_HOME="$WORK/home"

prepare_performance() { # TOOL SECONDS [NAME]
    [ -d "$WORK/library" ] || "$1" install-default-library "$WORK/library" >/dev/null
    "$1" note-sequence --seconds "$2" --step 0.25 --program 109 --out "$WORK/${3:-sequence}.mid" >/dev/null
}

render_performance() { # TOOL OUT [ARGS...]; the sequence from SEQUENCE (default sequence)
    local tool=$1 out=$2
    shift 2
    # Redpipe - GHB Standard: chanter on channel 1, note 46 on channel 2 switches the drones.
    "$tool" render --library "$WORK/library" --midi "$WORK/${SEQUENCE:-sequence}.mid" --rate "$RATE" \
        --set MIDI_CHANTER_TYPE_DEFAULT=7 --set CHANTER_SECOND_ACTIVE=1 "$@" --out "$out" >/dev/null
}
