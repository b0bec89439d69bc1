/*
 * Builds the sound engine's whole parameter set by walking constant tables of rows and handing
 * each made parameter to a VornParameterManager in a fixed order. Each Row records a kind plus
 * every field any kind could need; small constexpr helpers fill the fields a kind ignores with
 * neutral values, so a table reads as one call per parameter. createParameter maps a row's kind
 * onto one of the Vorn parameter classes, and addRows expands '#' in key and group, either with a
 * drone number passed in or with each member of a sensor family. buildSoundParameters fixes the
 * table order, so reordering tables or rows changes the order in which the manager receives
 * parameters.
 */
#include "params/SoundParameterSet.h"

#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteEnumParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "params/VornStringParameter.h"

#include <memory>

namespace
{
// One row per parameter. A '#' in a key or group stands for the number of a
// numbered family member (drone 1 to 3, sensor 1 to 9).
enum class Kind
{
    // Each kind picks one parameter class in createParameter: double_ rows are the only ones that
    // read range, decimals, fineDragFactor, unit, decibels, scale and offset.
    double_,
    bool_,
    string,
    note,
    // list rows become VornStringEnumParameter and are the only kind whose listFlags are read;
    // noteList rows become VornNoteEnumParameter with key, caption and group alone.
    list,
    noteList
};

// Bits that combine: createParameter tests grouped and compact separately, so grouped | compact
// would set both, and ungrouped (0) sets neither.
enum ListFlags : unsigned
{
    ungrouped = 0,
    grouped = 1,
    compact = 2
};

struct Range
{
    // Minimum, maximum and step handed to VornDoubleParameter; helpers for other kinds pass {},
    // leaving all three at zero, which createParameter never reads for them.
    double minimum, maximum, interval;
};

struct Row
{
    Kind kind;
    const char* key;
    const char* caption;
    const char* group;
    Range range;
    double defaultValue; // double, bool (0/1) and note rows
    // Handed unchanged to VornDoubleParameter; non-double helpers put 0 and 1.0 here, which go
    // unused.
    int decimals;
    double fineDragFactor;
    const char* unit;
    // Set true only by the decibels helper, which also puts "dB" in unit.
    bool decibels;
    // Handed to VornDoubleParameter. The equaliser rows' 100 and -100 fit the table comment's 0 %
    // at gain 1 if shown as value × scale + offset: 1 × 100 − 100 = 0, and the maximum 2 gives
    // 100.
    double scale, offset;
    const char* text; // string rows: the default text
    unsigned listFlags;
    int familySize; // sensor families: members 1..familySize made in one run; else 0
};

// Unit, scale and offset default to "", 1 and 0, so most linear rows pass only range, default,
// decimals and fine factor.
constexpr Row linear (const char* key, const char* caption, const char* group, Range range, double defaultValue,
                      int decimals, double fine, const char* unit = "", double scale = 1.0, double offset = 0.0)
{
    return { Kind::double_, key,    caption, group, range, defaultValue, decimals, fine, unit, false,
             scale,         offset, "",      0,     0 };
}

// Fixes unit "dB", the decibels flag, scale 1 and offset 0; range and default stay in the
// parameter's own linear units, e.g. VOLUME runs 0 to 1.
constexpr Row decibels (const char* key, const char* caption, const char* group, Range range, double defaultValue,
                        int decimals, double fine)
{
    return { Kind::double_, key, caption, group, range, defaultValue, decimals, fine, "dB", true, 1.0, 0.0, "", 0, 0 };
}

// The bool default travels as 0.0 or 1.0 in defaultValue; createParameter turns it back with !=
// 0.0.
constexpr Row onOff (const char* key, const char* caption, const char* group, bool defaultValue = false)
{
    return { Kind::bool_, key, caption, group, {}, defaultValue ? 1.0 : 0.0, 0, 1.0, "", false, 1.0, 0.0, "", 0, 0 };
}

// The default text goes in the text field; a row that omits it gets an empty string.
constexpr Row text (const char* key, const char* caption, const char* group, const char* defaultText = "")
{
    return { Kind::string, key, caption, group, {}, 0.0, 0, 1.0, "", false, 1.0, 0.0, defaultText, 0, 0 };
}

// The int note is stored as a double and cast back to int in createParameter, which gives the same
// whole number back; rows such as CURRENT_NOTE pass -1.
constexpr Row note (const char* key, const char* caption, const char* group, int defaultNote)
{
    return { Kind::note, key, caption, group, {}, double (defaultNote), 0, 1.0, "", false, 1.0, 0.0, "", 0, 0 };
}

// defaultValue -1 is never read for list rows; only flags reach the parameter.
constexpr Row list (const char* key, const char* caption, const char* group, unsigned flags = ungrouped)
{
    return { Kind::list, key, caption, group, {}, -1.0, 0, 1.0, "", false, 1.0, 0.0, "", flags, 0 };
}

// No flags: VornNoteEnumParameter takes key, caption and group only.
constexpr Row noteList (const char* key, const char* caption, const char* group)
{
    return { Kind::noteList, key, caption, group, {}, -1.0, 0, 1.0, "", false, 1.0, 0.0, "", 0, 0 };
}

/** The row repeated for members 1..size, all made before the next row. */
constexpr Row family (Row row, int size)
{
    // A non-zero size makes addRows create members 1..size from this single row and ignore the
    // number it was given.
    row.familySize = size;
    return row;
}

// buildSoundParameters runs the seven-row drone table once per drone, giving 3 × 7 = 21
// parameters, DRONE_ON_1 through DRONE_SAMPLE_3.
constexpr int numDrones = 3;
// Four family rows in sensorChanter use this size, so they yield 4 × 9 = 36 parameters.
constexpr int sensorFamilySize = 9;

// Output levels and the drone switch.
const Row levels[] = {
    decibels ("VOLUME", "_volume", "_general", { 0, 1, 0.001 }, 1, 1, 10),
    decibels ("GAIN", "_gain", "_general", { 0, 10, 0.01 }, 1, 1, 10),
    decibels ("BALANCE", "_balance", "_drones", { 0.1, 10, 0.01 }, 1, 1, 10),
    onOff ("DRONE_ON", "_drone_on", "_drones"),
    onOff ("DRONE_ON_SHORT", "_drone_on_short", "_drones"),
};

const Row tuning[] = {
    linear ("FINETUNING", "_fine", "_tone_grp", { 0, 2, 0.01 }, 1, 2, 100),
    linear ("LA3_FREQUENCY", "_la3_frequency", "_tone_grp", { 410, 470, 0.01 }, 440, 2, 100, "Hz"),
    linear ("TONE", "_tone", "_tone_grp", { -12, 12, 1 }, 0, 0, 2, "_1/2_tone"),
    onOff ("TEMPERED", "_tempered", "_tone_grp"),
    onOff ("OVERRIDE", "_override", "_tone_grp"),
    onOff ("LA440", "_la_440", "_tone_grp"),
    note ("LA3", "_la3", "_tone_grp", 69),
    note ("FONDAMENTAL", "_fondamental", "_tone_grp", 70),
    linear ("FOND_TUNING", "_fond_tuning", "_tone_grp", { 1, 3000, 0.01 }, 440, 2, 100, "Hz"),
};

// The pitch rows' step of 0.000001 matches their six decimals, so the shown value carries the full
// step.
const Row chanterPlaying[] = {
    linear ("PITCHBEND", "_pitchbend", "_chanter", { 0, 2, 0.000001 }, 1, 6, 100),
    linear ("PITCHBEND_EMPHASIZER", "_pitchbend_emphasizer", "_chanter", { -100, 400, 1 }, 0, 1, 30, "%"),
    linear ("PITCHBENDUP", "_pitch_up", "_chanter", { 0, 1, 0.000001 }, 0, 6, 100),
    linear ("PITCHBENDDOWN", "_pitch_down", "_chanter", { 0, 1, 0.000001 }, 0, 6, 100),
    onOff ("CHT_MUTE", "_cht_mute", "_chanter"),
    note ("CURRENT_NOTE", "_current_note", "_chanter", -1),
    note ("NEXT_NOTE", "_next_note", "_chanter", -1),
    note ("GLISSANDO_NOTE", "_glissando_note", "_chanter", -1),
    linear ("GLISSANDO", "_glissando", "_chanter", { 0, 1, 0.000001 }, 0, 6, 100),
};

// Only the four preset lists here are grouped. PRESET_PC_VALUE starts at -1, which is also its
// default, one step below 0.
const Row presets[] = {
    text ("PRESET_NAME", "_preset", "_preset", "preset courant"),
    text ("PRESET_IMAGE", "_image", "_preset", "ghb.png"),
    text ("PRESET_FOLDER", "_folder", "_preset", "folder courant"),
    onOff ("PRESET_MODIFIED", "_preset_modified", "_preset"),
    onOff ("PRESET_FACTORY", "_preset_factory", "_preset"),
    onOff ("PRESET_USER", "_preset_user", "_preset"),
    list ("PRESET_LIST", "_preset_list", "_preset", grouped),
    list ("PRESET_LIST_PLUG", "_preset_list_plug", "_preset", grouped),
    onOff ("PRESET_PC_LEARN", "_preset_learn", "_preset"),
    linear ("PRESET_PC_VALUE", "_preset_pc_value", "_preset", { -1, 127, 1 }, -1, 0, 1),
    text ("PRESET_LAST_IMPORT_EXPORT", "_preset_last_import_export", "_preset"),
    list ("PRESET_FOLDER_CHOOSER_LIST", "_preset_folder_chooser_list", "_preset", grouped),
    list ("PRESET_CHOOSER_LIST", "_preset_chooser_list", "_preset", grouped),
};

// Equalisers, reverbs, humanize, valve and spreader. The percentage knobs of the
// equalisers show 0 % at the neutral gain 1.
const Row effectsFirstHalf[] = {
    onOff ("EQ_DRO_ON", "_eq_dro_on", "_eq_dro"),
    linear ("EQ_DRO_BASS", "_eq_dro_bass", "_eq_dro", { 0.1, 2, 0.01 }, 1, 0, 10, "%", 100, -100),
    linear ("EQ_DRO_MID", "_eq_dro_mid", "_eq_dro", { 0.1, 2, 0.01 }, 1, 0, 10, "%", 100, -100),
    linear ("EQ_DRO_TREB", "_eq_dro_treb", "_eq_dro", { 0.1, 2, 0.01 }, 1, 0, 10, "%", 100, -100),
    onOff ("EQ_CHT_ON", "_eq_cht_on", "_eq_cht"),
    linear ("EQ_CHT_BASS", "_eq_cht_bass", "_eq_cht", { 0.1, 2, 0.01 }, 1, 0, 10, "%", 100, -100),
    linear ("EQ_CHT_MID", "_eq_cht_mid", "_eq_cht", { 0.1, 2, 0.01 }, 1, 0, 10, "%", 100, -100),
    linear ("EQ_CHT_TREB", "_eq_cht_treb", "_eq_cht", { 0.1, 2, 0.01 }, 1, 0, 10, "%", 100, -100),
    onOff ("REV_DRO_ON", "_rev_dro_on", "_rev_dro"),
    linear ("REV_DRO_QTY", "_rev_dro_qty", "_rev_dro", { 0, 1, 0.01 }, 0.85, 0, 10, "%", 100),
    linear ("REV_DRO_WIDTH", "_rev_dro_width", "_rev_dro", { 0, 2.5, 0.01 }, 1.9, 0, 10, "%", 40),
    linear ("REV_DRO_SIZE", "_rev_dro_size", "_rev_dro", { 0, 1, 0.01 }, 0.7, 0, 10, "%", 100),
    // The drone reverb's preset list shares the chanter reverb's caption and group.
    list ("REV_DRO_LIST", "_rev_cht_list", "_rev_cht", compact),
    onOff ("REV_CHT_ON", "_rev_cht_on", "_rev_cht"),
    linear ("REV_CHT_QTY", "_rev_cht_qty", "_rev_cht", { 0, 1, 0.01 }, 0.85, 0, 10, "%", 100),
    linear ("REV_CHT_WIDTH", "_rev_cht_width", "_rev_cht", { 0, 2.5, 0.01 }, 1.9, 0, 10, "%", 40),
    linear ("REV_CHT_SIZE", "_rev_cht_size", "_rev_cht", { 0, 1, 0.01 }, 0.7, 0, 10, "%", 100),
    list ("REV_CHT_LIST", "_rev_cht_list", "_rev_cht", compact),
    onOff ("HUMANIZE_ON", "_humanize_on", "_humanize"),
    linear ("HUMANIZE_RATE", "_humanize_rate", "_humanize", { 0, 100, 0.1 }, 0, 1, 10, "%"),
    linear ("HUMANIZE_TONE", "_humanize_tone", "_humanize", { 0, 100, 0.1 }, 0, 1, 10, "%"),
    linear ("HUMANIZE_VOLUME", "_humanize_volume", "_humanize", { 0, 100, 0.1 }, 0, 1, 10, "%"),
    list ("HUMANIZE_LIST", "_humanize_list", "_humanize", compact),
    onOff ("VALVE_ON", "_valve_on", "_valve"),
    decibels ("VALVE_VOLUME", "_valve_volume", "_valve", { 0, 1, 0.01 }, 0, 2, 10),
    onOff ("SPREAD_ON", "_spread_on", "_spreader"),
    linear ("SPREAD_VOLUME", "_spread_volume", "_spreader", { 1, 1.6, 0.01 }, 1.3, 2, 10, "%"),
};

// CHANTER_GAIN runs 0 to 1 with scale 100, so a stored 0.5 has the scaled value 50 against its "%"
// unit.
const Row chanterVoice[] = {
    list ("CHANTER_LIST", "_chanter_list", "_chanter"),
    linear ("CHANTER_SIDE", "_chanter_side", "_chanter", { -100, 100, 0.1 }, 0, 1, 10, "%"),
    noteList ("CHANTER_NOTE", "_chanter_note", "_chanter"),
    linear ("CHANTER_GAIN", "_chanter_gain", "_chanter", { 0, 1, 0.01 }, 1, 0, 10, "%", 100),
    linear ("CHANTER_TUNING", "_chanter_tuning", "_chanter", { 430, 470, 0.01 }, 440, 2, 100, "Hz"),
    list ("CHANTER_SAMPLE", "_chanter_sample", "_chanter"),
};

const Row secondVoice[] = {
    noteList ("CHANTER_SECOND_NOTE", "_chanter_second_note", "_second_voice"),
    linear ("CHANTER_SECOND_DETUNE", "_chanter_second_detune", "_second_voice", { -12, 12, 1 }, 0, 0, 2, "_1/2_tone"),
    onOff ("CHANTER_SECOND_MUTE", "_chanter_second_mute", "_second_voice"),
    list ("CHANTER_SECOND_HARMONY", "_chanter_second_harmony", "_second_voice"),
    onOff ("CHANTER_SECOND_ACTIVE", "_chanter_second_active", "_second_voice"),
    // About -10 dB: the second voice starts well under the melody.
    decibels ("CHANTER_SECOND_PRESENCE", "_chanter_second_presence", "_second_voice", { 0.1, 3, 0.01 }, 0.316228, 1,
              10),
};

// Made once per drone, drone 1's seven before drone 2's.
const Row drone[] = {
    onOff ("DRONE_ON_#", "_drone_on", "_drone_#"),
    linear ("DRONE_PAN_#", "_drone_pan", "_drone_#", { -1, 1, 0.01 }, 0, 0, 10, "%", 100),
    linear ("DRONE_DETUNE_#", "_drone_detune", "_drone_#", { -12, 12, 1 }, 0, 0, 2, "_1/2_tone"),
    note ("DRONE_NOTE_#", "_drone_note", "_drone_#", 69),
    linear ("DRONE_GAIN_#", "_drone_gain", "_drone_#", { 0, 1, 0.01 }, 1, 0, 10, "%", 100),
    linear ("DRONE_TUNING_#", "_drone_tuning", "_drone_#", { 430, 470, 0.01 }, 440, 2, 100, "Hz"),
    list ("DRONE_SAMPLE_#", "_drone_sample", "_drone_#"),
};

// Whole steps from 0 to 7 under a "%" unit, with no scaling.
const Row meters[] = {
    linear ("LEVEL_LEFT", "_level_left", "_general", { 0, 7, 1 }, 0, 0, 1, "%"),
    linear ("LEVEL_RIGHT", "_level_right", "_general", { 0, 7, 1 }, 0, 0, 1, "%"),
};

// The three activity rows share the caption "_midi_control_activity" and the range 0..4; only
// their keys tell them apart.
const Row midiControl[] = {
    list ("MIDI_CHANTER_TYPE_CURRENT", "_midi_control_type_current", "_midi"),
    linear ("MIDI_CHANTER_ACTIVITY", "_midi_control_activity", "_midi", { 0, 4, 1 }, 0, 0, 1),
    onOff ("MIDI_CHANTER_LEARN", "_midi_chanter_learn", "_midi"),
    text ("MIDI_CHANTER_LEARN_TIMER", "_midi_control_learn_timer", "_midi"),
    linear ("MIDI_KEYBOARD_ACTIVITY", "_midi_control_activity", "_midi", { 0, 4, 1 }, 0, 0, 1),
    list ("MIDI_CONTROL_SWITCH_TYPE", "_midi_control_switch_type", "_midi", compact),
    onOff ("MIDI_CONTROL_INVERSED", "_midi_control_inversed", "_midi"),
    list ("MIDI_CONTROL_PARAMETER", "_midi_control_parameter", "_midi"),
    note ("MIDI_CONTROL_VALUE", "_midi_control_value", "_midi", 1),
    list ("MIDI_CONTROL_CC_NOTE", "_midi_control_cc_note", "_midi", compact),
    onOff ("MIDI_CONTROL_LEARN", "_midi_control_learn", "_midi"),
    linear ("MIDI_CONTROL_ACTIVITY", "_midi_control_activity", "_midi", { 0, 4, 1 }, 0, 0, 1),
    text ("MIDI_LAST_INPUT", "_midi_input", "_midi"),
    onOff ("MIDI_CONSOLE_ACTIVE", "_midi_console_active", "_midi"),
};

// Glissando from MIDI: made after the MIDI control block although it belongs
// to the chanter group.
const Row midiGlissando[] = {
    onOff ("MIDI_GLISSANDO", "_midi_glissando", "_chanter"),
    linear ("GLISSANDO_RATE", "_glissando_rate", "_chanter", { -5, 5, 0.001 }, 0, 0, 2),
};

// Plain text rows with empty defaults, in the MIDI group.
const Row midiFiles[] = {
    text ("MIDI_LAST_IMPORT_EXPORT", "_midi_last_import_export", "_midi"),
    text ("MIDI_LAST_EVENT", "_midi_last_event", "_midi"),
};

// Delay, flanger and vibrato.
const Row effectsSecondHalf[] = {
    onOff ("DELAY_ON", "_delay_on", "_delay"),
    onOff ("DELAY_FEEDBACK", "_delay_feedback", "_delay", true),
    linear ("DELAY_MIX", "_delay_mix", "_delay", { 0, 100, 0.1 }, 50, 1, 10, "%"),
    linear ("DELAY_TIME", "_delay_time", "_delay", { 0, 2, 0.001 }, 1, 3, 10, "s"),
    linear ("DELAY_TEMPO", "_delay_tempo", "_delay", { 1, 360, 1 }, 60, 0, 10, "bpm"),
    list ("DELAY_LIST", "_delay_list", "_delay", compact),
    list ("DELAY_SYNC_LIST", "_delay_sync_list", "_delay", compact),
    onOff ("FLANGER_ON", "_flanger_on", "_flanger"),
    linear ("FLANGER_MIX", "_flanger_mix", "_flanger", { 0, 100, 0.1 }, 50, 1, 10, "%"),
    linear ("FLANGER_DELAY", "_flanger_delay", "_flanger", { 0.01, 3, 0.01 }, 1, 2, 10, "ms"),
    linear ("FLANGER_FREQ", "_flanger_freq", "_flanger", { 0.01, 1, 0.01 }, 0.1, 2, 10, "Hz"),
    linear ("FLANGER_REGEN", "_flanger_regen", "_flanger", { 0, 100, 0.1 }, 10, 1, 10, "%"),
    list ("FLANGER_LIST", "_flanger_list", "_flanger_cht", compact),
    onOff ("VIBRATO_ON", "_vibrato_on", "_vibrato"),
    linear ("VIBRATO_DELAY", "_vibrato_delay", "_vibrato", { 0, 3, 0.01 }, 1, 2, 10, "ms"),
    linear ("VIBRATO_FREQ", "_vibrato_freq", "_vibrato", { 0, 12, 0.01 }, 1, 2, 10, "Hz"),
    linear ("VIBRATO_REGEN", "_vibrato_regen", "_vibrato", { 0, 100, 0.1 }, 10, 1, 10, "%"),
    list ("VIBRATO_SHAPE", "_vibrato_shape", "_vibrato"),
    list ("VIBRATO_LIST", "_vibrato_list", "_vibrato", compact),
};

// METRONOME_BEAT defaults to 16, the top of its 0..16 range.
const Row metronome[] = {
    linear ("METRONOME_TEMPO", "_metronome_tempo", "_metronome", { 1, 360, 1 }, 60, 0, 10, "bpm"),
    onOff ("METRONOME_ON", "_metronome_on", "_metronome"),
    decibels ("METRONOME_VOLUME", "_metronome_volume", "_metronome", { 0, 8, 0.01 }, 1, 2, 10),
    list ("METRONOME_SYNC", "_metronome_sync", "_metronome", compact),
    linear ("METRONOME_BEAT", "_metronome_beat", "_metronome", { 0, 16, 1 }, 16, 0, 1),
    list ("METRONOME_MEASURE", "_metronome_measure", "_metronome", compact),
};

// The position rows step by 0.00001 but show one decimal; PLAYER_DURATION steps by 0.1 over
// 0..3600.
const Row tunePlayer[] = {
    linear ("PLAYER_TEMPO", "_player_tempo", "_player", { 1, 360, 1 }, 60, 0, 10, "bpm"),
    linear ("PLAYER_ARTICULATION", "_player_articulation", "_player", { 32, 128, 0.1 }, 64, 1, 10),
    linear ("PLAYER_DETUNE", "_player_detune", "_player", { -36, 36, 1 }, 0, 0, 2, "_1/2_tone"),
    text ("PLAYER_LAST_FILE", "_player_last_file", "_player"),
    text ("PLAYER_LAST_FILE_NAME", "_player_last_file_name", "_player"),
    text ("PLAYER_TITLE", "_player_title", "_player"),
    text ("PLAYER_TYPE", "_player_type", "_player"),
    linear ("PLAYER_COMMENT_VERSION", "_player_comment_version", "_player", { 0, 100000, 1 }, 0, 1, 1),
    // The recorders' flag, made here among the player's parameters.
    onOff ("PLAYER_ISRECORDING", "_player_isrecording", "_recorder"),
    onOff ("PLAYER_ISPLAYING", "_player_isplaying", "_player"),
    onOff ("PLAYER_REWIND", "_player_rewind", "_player"),
    linear ("PLAYER_DURATION", "_player_duration", "_player", { 0, 3600, 0.1 }, 0, 1, 1, "sec"),
    text ("PLAYER_DURATION_MIN", "_player_duration_min", "_player"),
    linear ("PLAYER_POSITION", "_player_position", "_player", { 0, 3600, 0.00001 }, 0, 1, 3),
    linear ("PLAYER_POSITION_SEC", "_player_position_sec", "_player", { 0, 3600, 0.00001 }, 0, 1, 3, "sec"),
    text ("PLAYER_POSITION_MIN", "_player_position_min", "_player"),
    list ("PLAYER_FILE_LIST", "_player_file_list", "_player"),
};

// The recorder group's third flag, PLAYER_ISRECORDING, is made earlier in tunePlayer, so this
// group's parameters do not reach the manager together.
const Row recorders[] = {
    text ("RECORDER_LAST_FILE", "_recorder_last_file", "_recorder"),
    onOff ("RECORDER_ISRECORDING", "_recorder_isrecording", "_recorder"),
    onOff ("RECORDER_AUTO_STOP", "_recorder_auto_stop", "_recorder"),
};

// Pitchbend and alteration are the rows here whose onOff default is true.
const Row chanterModes[] = {
    list ("MIDI_CHANTER_MODE", "_midi_chanter_mode", "_midi_chanter"),
    onOff ("MIDI_CHANTER_PITCHBEND", "_midi_chanter_pitchbend", "_midi_chanter", true),
    onOff ("MIDI_CHANTER_ALTERATION", "_midi_chanter_alteration", "_midi_chanter", true),
    noteList ("MIDI_CHANTER_NOTE", "_midi_chanter_note", "_midi_chanter"),
    linear ("MIDI_CHANTER_DETUNE", "_midi_chanter_detune", "_midi_chanter", { -12, 12, 1 }, 0, 0, 2, "_1/2_tone"),
    noteList ("MIDI_CHANTER_IN_NOTE", "_midi_chanter_in_note", "_midi_chanter"),
    noteList ("MIDI_CHANTER_OUT_NOTE", "_midi_chanter_out_note", "_midi_chanter"),
};

// The sensor chanter. Its numbered families have nine members; the sensor
// selection list offers a tenth calibration slot that no family follows.
const Row sensorChanter[] = {
    list ("SENSOR_SELECTION", "_sensor_selection", "_sensor"),
    linear ("SENSOR_LEVEL", "_sensor_level", "_sensor", { 0, 1024, 1 }, 0, 0, 2),
    linear ("SENSOR_ON_THRESHOLD", "_sensor_on_threshold", "_sensor", { 0, 1024, 1 }, 0, 0, 10),
    linear ("SENSOR_OFF_THRESHOLD", "_sensor_off_threshold", "_sensor", { 0, 1024, 1 }, 0, 0, 10),
    onOff ("SENSOR_CALIBRATION_ON", "_sensor_calibration_on", "_sensor"),
    onOff ("SENSOR_CALIBRATION_SLOW", "_sensor_calibration_slow", "_sensor"),
    onOff ("SENSOR_RAW_MODE", "_sensor_raw_mode", "_sensor"),
    onOff ("SENSOR_KRM_MODE", "_sensor_krm_mode", "_sensor"),
    onOff ("SENSOR_FOLLOW", "_sensor_follow", "_sensor"),
    onOff ("SENSOR_START_CHT_PRESSURE", "_sensor_start_cht_pressure", "_sensor"),
    onOff ("SENSOR_START_DRO_PRESSURE", "_sensor_start_dro_pressure", "_sensor"),
    family (onOff ("SENSOR_#", "", "_sensor"), sensorFamilySize),
    family (onOff ("FINGERING_#", "", "_sensor"), sensorFamilySize),
    family (onOff ("SENSOR_IGNORE_#", "", "_sensor"), sensorFamilySize),
    family (linear ("SENSOR_PITCH_#", "_sensor_pitch", "_sensor", { 0, 127, 1 }, 0, 0, 2), sensorFamilySize),
    onOff ("SENSOR_PLAY", "_sensor_play", "_sensor"),
    linear ("SENSOR_PLAY_SPEED", "_sensor_play_speed", "_sensor", { 0.1, 1, 0.01 }, 1, 0, 2),
    list ("SENSOR_MAPPING", "_sensor_mapping", "_sensor"),
    note ("SENSOR_NOTE", "_sensor_note", "_sensor", 60),
    linear ("SENSOR_PITCH", "_sensor_pitch", "_sensor", { -2000, 2000, 1 }, 0, 0, 2),
    linear ("SENSOR_GLISSANDO_THRESHOLD", "_sensor_glissando_threshold", "_sensor", { 0, 1000, 0.1 }, 200, 0, 2, "ms"),
    list ("SENSOR_MAPPING_LIST", "_sensor_mapping_list", "_sensor"),
    onOff ("SENSOR_IS_KORVEL", "KORVEL", "_sensor"),
};

// Replaces every '#', so "DRONE_ON_#" with 2 gives "DRONE_ON_2" and "_drone_#" gives "_drone_2"; a
// pattern without '#' comes back unchanged, which is why addRows' default number 0 does not affect
// plain rows.
juce::String numbered (const char* pattern, int number)
{
    return juce::String (pattern).replace ("#", juce::String (number));
}

// The row supplies everything but key and group, which arrive already numbered, so the same Row
// can serve each drone or family member.
std::unique_ptr<VornParameter> createParameter (const Row& row, const juce::String& key, const juce::String& group)
{
    switch (row.kind)
    {
    case Kind::double_:
        // Every double field passes straight through; the order here must follow
        // VornDoubleParameter's constructor arguments.
        return std::make_unique<VornDoubleParameter> (
            key, row.caption, group, row.range.minimum, row.range.maximum, row.range.interval, row.defaultValue,
            row.decimals, row.fineDragFactor, row.unit, row.decibels, row.scale, row.offset);
    case Kind::bool_:
        // Any non-zero default makes the switch start on; onOff writes only 0.0 or 1.0.
        return std::make_unique<VornBoolParameter> (key, row.caption, group, row.defaultValue != 0.0);
    case Kind::string:
        return std::make_unique<VornStringParameter> (key, row.caption, group, row.text);
    case Kind::note:
        // Casting back is exact because note() stored an int.
        return std::make_unique<VornNoteParameter> (key, row.caption, group, (int)row.defaultValue);
    case Kind::list:
        // The flag bits become two separate bools, e.g. PRESET_LIST (grouped) gives true, false
        // and DELAY_LIST (compact) gives false, true.
        return std::make_unique<VornStringEnumParameter> (key, row.caption, group, (row.listFlags & grouped) != 0,
                                                          (row.listFlags & compact) != 0);
    case Kind::noteList:
        return std::make_unique<VornNoteEnumParameter> (key, row.caption, group);
    }
    // Reached only when kind holds a value outside the enum; the assertion stops debug builds, and
    // release builds return an empty pointer.
    jassertfalse;
    return {};
}

/** Appends the rows in order; number fills a '#' for rows outside a family. */
template <size_t size> void addRows (VornParameterManager& manager, const Row (&rows)[size], int number = 0)
{
    // Rows go in table order; a family row emits all its members before the next row, so
    // SENSOR_1..SENSOR_9 precede FINGERING_1.
    for (auto& row : rows)
    {
        // familySize 0 marks an ordinary row, numbered with the caller's number (0 when none is
        // given); otherwise the member index fills '#' in key and group.
        if (row.familySize == 0)
            manager.addParameter (createParameter (row, numbered (row.key, number), numbered (row.group, number)));
        else
            for (int member = 1; member <= row.familySize; ++member)
                manager.addParameter (createParameter (row, numbered (row.key, member), numbered (row.group, member)));
    }
}
} // namespace

// Creates every sound parameter once per call; calling it again on the same manager would add each
// key a second time, since nothing here checks for existing keys.
void buildSoundParameters (VornParameterManager& manager)
{
    addRows (manager, levels);
    addRows (manager, tuning);
    addRows (manager, chanterPlaying);
    addRows (manager, presets);
    addRows (manager, effectsFirstHalf);
    addRows (manager, chanterVoice);
    addRows (manager, secondVoice);
    // Drones are filled one whole drone at a time, 1 then 2 then 3, between the second voice and
    // the meters.
    for (int n = 1; n <= numDrones; ++n)
        addRows (manager, drone, n);
    addRows (manager, meters);
    addRows (manager, midiControl);
    addRows (manager, midiGlissando);
    addRows (manager, midiFiles);
    addRows (manager, effectsSecondHalf);
    addRows (manager, metronome);
    addRows (manager, tunePlayer);
    addRows (manager, recorders);
    addRows (manager, chanterModes);
    // The sensor table comes last, so its family members and SENSOR_IS_KORVEL are the final
    // parameters added.
    addRows (manager, sensorChanter);
}
