/*
 * Creates the application-wide parameters and registers the MIDI-mappable controls.
 * makeSharedParameters and makeGlobalMidiParameters each return a fresh List of owned parameters,
 * built through Appender, which stores each one and sets its owner (null for some of the shared
 * ones). registerMidiMappableParameters walks the midiMappable table in order and hands each row
 * to MidiControlRegistry. The caller takes the returned lists, and nothing is kept here between
 * calls.
 */
#include "params/GlobalParameterSet.h"

#include "params/MidiControlRegistry.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornStringEnumParameter.h"

namespace
{
/** Appends parameters to a list, optionally giving each an owner. */
struct Appender
{
    // A reference to the caller's list, so an Appender must not outlive it.
    GlobalParameterSet::List& list;

    // Builds ParameterType from the forwarded arguments, moves ownership into the list, and then
    // sets the given owner. The object itself lives on the heap, so the returned reference stays
    // valid after the pointer is moved into the list.
    template <typename ParameterType, typename... Args> ParameterType& add (VornParameterOwner* owner, Args&&... args)
    {
        auto parameter = std::make_unique<ParameterType> (std::forward<Args> (args)...);
        auto& result = *parameter;
        list.push_back (std::move (parameter));
        result.setOwner (owner);
        return result;
    }

    VornStringEnumParameter& addList (VornParameterOwner* owner, const char* key, const char* label, const char* group,
                                      bool compact = false)
    {
        // Every list made here passes false as the fourth constructor argument; only compact
        // differs between calls.
        return add<VornStringEnumParameter> (owner, key, label, group, false, compact);
    }
};

// Named flags so call sites read as words instead of bare booleans.
constexpr bool compactList = true;
constexpr bool continuous = true;
// switchControl fills the continuous field of a Registration, so a switch row carries false.
constexpr bool switchControl = false;

// One row of the MIDI-mappable table, passed as it stands to
// MidiControlRegistry::registerMidiControl.
struct Registration
{
    const char* key;
    // True for a control that takes a range of values, false for an on/off switch.
    bool continuous;
    // Translation keys (leading underscore), not display text.
    const char* label;
    const char* group;
};

// Registration order is the order of the assignment table and of the MIDI_PARAM
// elements in the configuration file.
constexpr Registration midiMappable[] = {
    { "VOLUME", continuous, "_volume", "_general" },
    { "GAIN", continuous, "_gain", "_general" },
    { "BALANCE", continuous, "_balance", "_drones" },
    { "DRONE_ON", switchControl, "_drone_on", "_drones" },
    { "DRONE_ON_SHORT", switchControl, "_drone_on_short", "_drones" },
    { "FINETUNING", continuous, "_fine", "_tone_grp" },
    { "TONE", continuous, "_tone", "_tone_grp" },
    { "TEMPERED", switchControl, "_tempered", "_tone_grp" },
    { "OVERRIDE", switchControl, "_override", "_tone_grp" },
    { "LA440", switchControl, "_la_440", "_tone_grp" },
    { "PITCHBENDUP", continuous, "_pitch_up", "_chanter" },
    { "PITCHBENDDOWN", continuous, "_pitch_down", "_chanter" },
    { "CHT_MUTE", switchControl, "_cht_mute", "_chanter" },
    { "GLISSANDO_NOTE", continuous, "_glissando_note", "_chanter" },
    { "GLISSANDO", continuous, "_glissando", "_chanter" },
    { "EQ_DRO_ON", switchControl, "_eq_dro_on", "_eq_dro" },
    { "EQ_DRO_BASS", continuous, "_eq_dro_bass", "_eq_dro" },
    { "EQ_DRO_MID", continuous, "_eq_dro_mid", "_eq_dro" },
    { "EQ_DRO_TREB", continuous, "_eq_dro_treb", "_eq_dro" },
    { "EQ_CHT_ON", switchControl, "_eq_cht_on", "_eq_cht" },
    { "EQ_CHT_BASS", continuous, "_eq_cht_bass", "_eq_cht" },
    { "EQ_CHT_MID", continuous, "_eq_cht_mid", "_eq_cht" },
    { "EQ_CHT_TREB", continuous, "_eq_cht_treb", "_eq_cht" },
    { "REV_DRO_ON", switchControl, "_rev_dro_on", "_rev_dro" },
    { "REV_DRO_QTY", continuous, "_rev_dro_qty", "_rev_dro" },
    { "REV_DRO_WIDTH", continuous, "_rev_dro_width", "_rev_dro" },
    { "REV_DRO_SIZE", continuous, "_rev_dro_size", "_rev_dro" },
    { "REV_CHT_ON", switchControl, "_rev_cht_on", "_rev_cht" },
    { "REV_CHT_QTY", continuous, "_rev_cht_qty", "_rev_cht" },
    { "REV_CHT_WIDTH", continuous, "_rev_cht_width", "_rev_cht" },
    { "REV_CHT_SIZE", continuous, "_rev_cht_size", "_rev_cht" },
    { "HUMANIZE_ON", switchControl, "_humanize_on", "_humanize" },
    { "HUMANIZE_RATE", continuous, "_humanize_rate", "_humanize" },
    { "HUMANIZE_TONE", continuous, "_humanize_tone", "_humanize" },
    { "HUMANIZE_VOLUME", continuous, "_humanize_volume", "_humanize" },
    { "VALVE_ON", switchControl, "_valve_on", "_valve" },
    { "VALVE_VOLUME", continuous, "_valve_volume", "_valve" },
    { "SPREAD_ON", switchControl, "_spread_on", "_spreader" },
    { "SPREAD_VOLUME", continuous, "_spread_volume", "_spreader" },
    { "CHANTER_SECOND_ACTIVE", switchControl, "_chanter_second_active", "_second_voice" },
    { "CHANTER_SECOND_HARMONY", continuous, "_chanter_second_harmony", "_second_voice" },
    { "CHANTER_SECOND_PRESENCE", continuous, "_chanter_second_presence", "_second_voice" },
    { "MIDI_GLISSANDO", switchControl, "_midi_glissando", "_chanter" },
    { "DELAY_ON", switchControl, "_delay_on", "_delay" },
    { "DELAY_FEEDBACK", continuous, "_delay_feedback", "_delay" },
    { "DELAY_MIX", continuous, "_delay_mix", "_delay" },
    { "DELAY_TIME", continuous, "_delay_time", "_delay" },
    { "DELAY_TEMPO", continuous, "_delay_tempo", "_delay" },
    { "FLANGER_ON", switchControl, "_flanger_on", "_flanger" },
    { "FLANGER_MIX", continuous, "_flanger_mix", "_flanger" },
    { "FLANGER_DELAY", continuous, "_flanger_delay", "_flanger" },
    { "FLANGER_FREQ", continuous, "_flanger_freq", "_flanger" },
    { "FLANGER_REGEN", continuous, "_flanger_regen", "_flanger" },
    { "VIBRATO_ON", switchControl, "_vibrato_on", "_vibrato" },
    { "VIBRATO_DELAY", continuous, "_vibrato_delay", "_vibrato" },
    { "VIBRATO_FREQ", continuous, "_vibrato_freq", "_vibrato" },
    { "VIBRATO_REGEN", continuous, "_vibrato_regen", "_vibrato" },
    { "METRONOME_ON", switchControl, "_metronome_on", "_metronome" },
    { "METRONOME_VOLUME", continuous, "_metronome_volume", "_metronome" },
    { "METRONOME_TEMPO", continuous, "_metronome_tempo", "_metronome" },
    { "PLAYER_TEMPO", continuous, "_player_tempo", "_player" },
    { "PLAYER_ARTICULATION", continuous, "_player_articulation", "_player" },
    { "PLAYER_DETUNE", continuous, "_player_detune", "_player" },
    { "MIDI_CHANTER_ALTERATION", switchControl, "_midi_chanter_alteration", "_midi_chanter" },
};
} // namespace

GlobalParameterSet::List GlobalParameterSet::makeSharedParameters (VornParameterOwner& shared)
{
    List list;
    Appender a { list };

    // LANGUAGE and NOTATION are created without an owner; the application model later has
    // Translation and NotationManager take them.
    a.addList (nullptr, "LANGUAGE", "_language", "_pref", compactList);
    a.addList (nullptr, "NOTATION", "_notation", "_pref", compactList);
    // These audio lists are created with no items here.
    a.addList (nullptr, "AUDIO_DRIVER_LIST", "_audio_driver_list", "_audio");
    a.addList (nullptr, "AUDIO_DEVICE_LIST", "_audio_device_list", "_audio");
    a.addList (nullptr, "SAMPLE_RATE_LIST", "_sample_rate_list", "_audio");
    a.addList (nullptr, "BUFFER_SIZE_LIST", "_buffer_size_list", "_audio");
    a.addList (nullptr, "MIDI_OUTPUT_LIST", "_midi_output_list", "_audio");
    a.add<VornBoolParameter> (nullptr, "BACKGROUND_ALLOWED", "_background_allowed", "_audio", true);
    a.addList (nullptr, "AUDIO_CHANNEL_LIST", "_audio_channel_list", "_audio");

    // AUDIO_OUTPUT_TYPE gets items 1 to 3 with id 1 selected. ConfigFile stores the id minus one,
    // so stereo is written as 0 and mono as 2, and reading 1 selects id 2.
    auto& outputType = a.addList (nullptr, "AUDIO_OUTPUT_TYPE", "_audio_output_type", "_audio", compactList);
    outputType.addItem (1, "_stereo");
    outputType.addItem (2, "_chanter_left_drone_right");
    outputType.addItem (3, "_mono");
    outputType.selectId (1, true);
    // The list version is bumped once all items are added and one is selected.
    outputType.bumpListVersion();
    // The owner is attached only after the items and the selection are set, so those setup calls
    // run with no owner.
    outputType.setOwner (&shared);

    // CPU has no owner, unlike the three parameters after it.
    a.add<VornDoubleParameter> (nullptr, "CPU", "_cpu", "_general", 0.0, 100.0, 1.0, 0.0, 0, 1.0, "%");
    // NEED_INIT, HINT_NUMBER and TOUCH_SCREEN are owned by the shared owner, and ConfigFile both
    // reads and writes them.
    a.add<VornBoolParameter> (&shared, "NEED_INIT", "_need_init", "_general", true);
    a.add<VornDoubleParameter> (&shared, "HINT_NUMBER", "_hint", "_general", 0.0, 1000.0, 1.0, 1.0, 0, 1.0, "");
    a.add<VornBoolParameter> (&shared, "TOUCH_SCREEN", "_touch_screen", "_general", false);
    return list;
}

GlobalParameterSet::List GlobalParameterSet::makeGlobalMidiParameters (VornParameterOwner& shared)
{
    List list;
    Appender a { list };
    // Every parameter in this list gets the shared owner, unlike the shared list where several are
    // ownerless.
    auto* owner = &shared;

    // ConfigFile writes and reads this one as the droneOnOff attribute.
    a.add<VornBoolParameter> (owner, "DRONE_AUTO_ON_OFF", "_drone_auto_on_off", "_drone", false);
    a.add<VornBoolParameter> (owner, "MIDI_KEYBOARD_ON", "_midi_keyboard_on", "_midi", false);
    // The channel and type lists are created with no items here.
    a.addList (owner, "MIDI_KEYBOARD_CHANNEL", "_midi_keyboard_channel", "_midi");
    a.add<VornDoubleParameter> (owner, "MIDI_KEYBOARD_DETUNE", "_midi_keyboard_detune", "_midi", -36.0, 36.0, 1.0, 0.0,
                                0, 2.0, "_1/2_tone");
    a.add<VornDoubleParameter> (owner, "MIDI_HOLDTIME", "_midi_holdtime", "_midi", 0.005, 2.0, 0.005, 0.1, 3, 10.0,
                                "s");
    a.add<VornBoolParameter> (owner, "MIDI_CHANTER_ON", "_midi_chanter_on", "_midi", true);
    a.addList (owner, "MIDI_CHANTER_CHANNEL", "_midi_chanter_channel", "_midi");
    a.addList (owner, "MIDI_CHANTER_TYPE_DEFAULT", "_midi_control_type_default", "_midi");
    a.add<VornBoolParameter> (owner, "MIDI_CHANTER_MODE_MGT_ON", "_midi_chanter_mode_mgt_on", "_midi", true);
    a.add<VornNoteParameter> (owner, "MIDI_BB3_EQUIV", "_midi_bb3_equiv", "_midi", 69);
    a.addList (owner, "MIDI_CONTROL_CHANNEL", "_midi_control_channel", "_midi");
    a.add<VornBoolParameter> (owner, "MIDI_STACCATO", "_midi_staccato", "_midi", false);
    a.add<VornBoolParameter> (owner, "MIDI_VELOCITY", "_midi_velocity", "_midi", false);
    return list;
}

void GlobalParameterSet::registerMidiMappableParameters()
{
    // Rows are passed in table order, so inserting a row in the middle shifts the position of
    // every row after it.
    for (auto& r : midiMappable)
        MidiControlRegistry::registerMidiControl (r.key, r.continuous, r.label, r.group);
}
