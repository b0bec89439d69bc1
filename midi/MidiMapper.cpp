/*
 * Routes each incoming MIDI message on the audio thread to a control, chanter or keyboard role
 * chosen by channel. Chanter and keyboard notes are rewritten in place through a note map
 * published by the message thread. Work the audio thread must not do (lists, preset names,
 * configuration, note-map rebuilds) is left as atomics and flag bits for DeferredWork, and
 * runFollowUp or the refresh finishes it on the message thread. Chanter definitions and channel
 * lists are shared by all mappers and reference-counted through acquireGlobals and releaseGlobals.
 * A 200 ms timer clears the activity meters and runs the chanter-learn countdown.
 */
#include "midi/MidiMapper.h"

#include "OwnMessageBuilders.h"

#include "midi/MidiSettings.h"
#include "midi/ProgramChangeList.h"
#include "params/AttributeChecks.h"
#include "params/MidiControlRegistry.h"
#include "params/Translation.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteEnumParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "params/VornStringParameter.h"
#include "platform/Alerts.h"
#include "platform/XmlFiles.h"

namespace
{
// State shared by every mapper in the process; references counts acquireGlobals calls not yet
// matched by releaseGlobals.
struct Globals
{
    int references = 0;
    MidiChanterDefinitionList definitions;
};

Globals& globals()
{
    // Constructed on first use, so setup order with other statics does not matter.
    static Globals instance;
    return instance;
}

/** Item of MIDI_CHANTER_TYPE_CURRENT that follows MIDI_CHANTER_TYPE_DEFAULT. */
constexpr int defaultTypeItem = 1000;

/** The preset's MIDI attribute holding PITCHBEND_EMPHASIZER. */
const char* const emphasisAttribute = "PitchbendEmphasizer";

/** MIDI_CHANTER_TYPE_DEFAULT's choice until the configuration says otherwise. */
constexpr int genericChanterId = 2;

/** PRESET_NAME until the engine applies its first preset: the chanter's notes
    are not known yet, so nothing is remapped. */
const char* const nameBeforeFirstPreset = "presetpardefaut2016";

/** Engine parameters the mapper owns besides those it holds references to. */
const char* const otherOwnedKeys[]
    = { "MIDI_LAST_INPUT", "MIDI_LAST_EVENT", "MIDI_CHANTER_LEARN_TIMER", "SENSOR_IS_KORVEL" };

/** The chanter-learn window, in seconds, and the timer's step. */
constexpr double chanterLearnSeconds = 5.0;
// This must match the 200 ms passed to startTimer, since the learn countdown subtracts it once per
// tick.
constexpr double timerSeconds = 0.2;

// Item ids: 1 stands for all channels and channel n for item n + 1, so channel 15 is item 16.
// channelMatches and channelItem rely on this numbering.
void fillChannelList (VornStringEnumParameter& list, int selectedItem)
{
    list.clearItems();
    list.addItem (1, "_all");
    for (int channel = 1; channel <= 15; ++channel)
        list.addItem (channel + 1, juce::String (channel));
    list.selectId (selectedItem, true);
    list.bumpListVersion();
}

// The control becomes a momentary, non-inverted controller of that number, whatever it was before.
void assignController (const char* key, int number)
{
    if (auto* record = MidiControlRegistry::findMidiControl (key))
    {
        record->setIsCC (true);
        record->setNumber (number);
        record->setSwitchType (MidiControlRecord::moment);
        record->setInverted (false);
    }
}

/** A list item for a MIDI channel read from a chanter definition: "_all" for
    -2 and 0, channels 1..15; 0 for a value no item stands for. */
int channelItem (int channel)
{
    // 0 and -2 give 1, 5 gives 6, and 16 or -1 gives 0, which callers take as "leave the list as
    // it is".
    if (channel == -2 || channel == 0)
        return 1;
    return juce::isPositiveAndBelow (channel, 16) ? channel + 1 : 0;
}
} // namespace

//==============================================================================
void MidiMapper::acquireGlobals (const juce::File& libraryFolder)
{
    // Only the first holder builds the shared state; later calls just count. Each call must be
    // matched by one releaseGlobals.
    auto& state = globals();

    if (state.references > 0)
    {
        ++state.references;
        return;
    }

    // The chanter starts on channel 1 (item 2), and the keyboard and control roles start on all
    // channels.
    fillChannelList (VornParameterManager::requireGlobalParameter<VornStringEnumParameter> ("MIDI_CHANTER_CHANNEL"), 2);
    fillChannelList (VornParameterManager::requireGlobalParameter<VornStringEnumParameter> ("MIDI_KEYBOARD_CHANNEL"),
                     1);
    fillChannelList (VornParameterManager::requireGlobalParameter<VornStringEnumParameter> ("MIDI_CONTROL_CHANNEL"), 1);

    // Starting from an empty list keeps a second setup, after a full release, from holding
    // definitions twice.
    state.definitions.clear();
    state.definitions.addBuiltInDefinitions();
    state.definitions.addDefinitionsFromFolder (libraryFolder);

    auto& types = VornParameterManager::requireGlobalParameter<VornStringEnumParameter> ("MIDI_CHANTER_TYPE_DEFAULT");
    types.clearItems();
    // The default-type items follow the list's name order and use definition ids as item ids.
    for (int i = 0; i < state.definitions.size(); ++i)
        types.addItem (state.definitions.getDefinition (i)->id, state.definitions.getDefinition (i)->name);
    types.bumpListVersion();
    // The generic type stays selected until the configuration read below chooses another.
    types.selectId (genericChanterId, true);

    // The configuration is read after the companions: the MIDI element needs the lists above.
    ProgramChangeList::getShared().clear();
    MidiSettings::registerWithConfiguration();

    // The count is set only after setup is complete.
    state.references = 1;
}

void MidiMapper::releaseGlobals()
{
    auto& state = globals();

    // An unmatched release is ignored, so the count never goes below zero.
    if (state.references == 0)
        return;

    // Only the last holder empties the definitions; the parameter lists filled in acquireGlobals
    // keep their items.
    if (--state.references == 0)
        state.definitions.clear();
}

const MidiChanterDefinitionList& MidiMapper::getDefinitions() noexcept
{
    return globals().definitions;
}

//==============================================================================
MidiMapper::MidiMapper (MidiMapperHost& hostToUse, VornParameterManager& parametersToUse)
    : host (hostToUse)
    , parameters (parametersToUse)
    , chanterTypeCurrent (parameters.requireParameter<VornStringEnumParameter> ("MIDI_CHANTER_TYPE_CURRENT"))
    , chanterMode (parameters.requireParameter<VornStringEnumParameter> ("MIDI_CHANTER_MODE"))
    , controlSwitchType (parameters.requireParameter<VornStringEnumParameter> ("MIDI_CONTROL_SWITCH_TYPE"))
    , controlParameter (parameters.requireParameter<VornStringEnumParameter> ("MIDI_CONTROL_PARAMETER"))
    , controlCcNote (parameters.requireParameter<VornStringEnumParameter> ("MIDI_CONTROL_CC_NOTE"))
    , chanterDetune (parameters.requireParameter<VornDoubleParameter> ("MIDI_CHANTER_DETUNE"))
    , controlActivity (parameters.requireParameter<VornDoubleParameter> ("MIDI_CONTROL_ACTIVITY"))
    , keyboardActivity (parameters.requireParameter<VornDoubleParameter> ("MIDI_KEYBOARD_ACTIVITY"))
    , chanterActivity (parameters.requireParameter<VornDoubleParameter> ("MIDI_CHANTER_ACTIVITY"))
    , pitchBend (parameters.requireParameter<VornDoubleParameter> ("PITCHBEND"))
    , glissando (parameters.requireParameter<VornDoubleParameter> ("GLISSANDO"))
    , pitchbendEmphasizer (parameters.requireParameter<VornDoubleParameter> ("PITCHBEND_EMPHASIZER"))
    , controlValue (parameters.requireParameter<VornNoteParameter> ("MIDI_CONTROL_VALUE"))
    , nextNote (parameters.requireParameter<VornNoteParameter> ("NEXT_NOTE"))
    , glissandoNote (parameters.requireParameter<VornNoteParameter> ("GLISSANDO_NOTE"))
    , currentNote (parameters.requireParameter<VornNoteParameter> ("CURRENT_NOTE"))
    , controlInversed (parameters.requireParameter<VornBoolParameter> ("MIDI_CONTROL_INVERSED"))
    , chanterPitchBend (parameters.requireParameter<VornBoolParameter> ("MIDI_CHANTER_PITCHBEND"))
    , midiGlissando (parameters.requireParameter<VornBoolParameter> ("MIDI_GLISSANDO"))
    , chanterAlteration (parameters.requireParameter<VornBoolParameter> ("MIDI_CHANTER_ALTERATION"))
    , chanterLearn (parameters.requireParameter<VornBoolParameter> ("MIDI_CHANTER_LEARN"))
    , sensorIsKorvel (parameters.requireParameter<VornBoolParameter> ("SENSOR_IS_KORVEL"))
    , sensorKrmMode (parameters.requireParameter<VornBoolParameter> ("SENSOR_KRM_MODE"))
    , droneOn (parameters.requireParameter<VornBoolParameter> ("DRONE_ON"))
    , presetModified (parameters.requireParameter<VornBoolParameter> ("PRESET_MODIFIED"))
    , chanterInNote (parameters.requireParameter<VornNoteEnumParameter> ("MIDI_CHANTER_IN_NOTE"))
    , chanterOutNote (parameters.requireParameter<VornNoteEnumParameter> ("MIDI_CHANTER_OUT_NOTE"))
    , lastEventParameter (parameters.requireParameter<VornStringParameter> ("MIDI_LAST_EVENT"))
    , chanterLearnTimer (parameters.requireParameter<VornStringParameter> ("MIDI_CHANTER_LEARN_TIMER"))
    , presetName (parameters.requireParameter<VornStringParameter> ("PRESET_NAME"))
    , chanterTypeDefault (parameters.requireParameter<VornStringEnumParameter> ("MIDI_CHANTER_TYPE_DEFAULT"))
    , chanterChannel (parameters.requireParameter<VornStringEnumParameter> ("MIDI_CHANTER_CHANNEL"))
    , keyboardChannel (parameters.requireParameter<VornStringEnumParameter> ("MIDI_KEYBOARD_CHANNEL"))
    , controlChannel (parameters.requireParameter<VornStringEnumParameter> ("MIDI_CONTROL_CHANNEL"))
    , bb3Equiv (parameters.requireParameter<VornNoteParameter> ("MIDI_BB3_EQUIV"))
    , modeManagementOn (parameters.requireParameter<VornBoolParameter> ("MIDI_CHANTER_MODE_MGT_ON"))
    , chanterOn (parameters.requireParameter<VornBoolParameter> ("MIDI_CHANTER_ON"))
    , keyboardOn (parameters.requireParameter<VornBoolParameter> ("MIDI_KEYBOARD_ON"))
    , keyboardDetune (parameters.requireParameter<VornDoubleParameter> ("MIDI_KEYBOARD_DETUNE"))
    , controlLearn (parameters.requireParameter<VornBoolParameter> ("MIDI_CONTROL_LEARN"))
    , presetLearn (parameters.requireParameter<VornBoolParameter> ("PRESET_PC_LEARN"))
    , consoleActive (parameters.requireParameter<VornBoolParameter> ("MIDI_CONSOLE_ACTIVE"))
    , presetProgram (parameters.requireParameter<VornDoubleParameter> ("PRESET_PC_VALUE"))
    , console (parameters.requireParameter<VornStringParameter> ("MIDI_LAST_INPUT"), consoleActive)
{
    // These four parameters are followed through changeListenerCallback; the owned ones claimed
    // below are handled in parameterChanged.
    chanterTypeDefault.addChangeListener (this);
    modeManagementOn.addChangeListener (this);
    chanterOn.addChangeListener (this);
    presetName.addChangeListener (this);

    for (auto* owned : ownedParameters())
        owned->setOwner (this);
    for (auto* key : otherOwnedKeys)
        parameters.requireParameter (key).setOwner (this);

    // The item ids are MidiControlRecord's own switch types, so parameterChanged can store the
    // selected id straight into a record.
    controlSwitchType.clearItems();
    controlSwitchType.addItem (MidiControlRecord::moment, "_moment");
    controlSwitchType.addItem (MidiControlRecord::toggle, "_toggle");
    controlSwitchType.addItem (MidiControlRecord::autoSwitch, "_auto");
    controlSwitchType.bumpListVersion();
    controlSwitchType.selectId (MidiControlRecord::moment, true);

    // A negative program number leaves the field hidden.
    showPresetProgram (programNumberOfCurrentPreset());
    controlValue.setShowAsNoteName (true);
    chanterLearnTimer.setHidden (true);

    chanterMode.clearItems();
    // Mode ids are shifted by itemIdOffset; parameterChanged subtracts it again before
    // selectChanterMode.
    for (int i = 0; i < modes.size(); ++i)
        chanterMode.addItem (modes[i].getId() + ChanterModes::itemIdOffset, modes[i].getName());
    chanterMode.bumpListVersion();

    controlCcNote.clearItems();
    // Item 1 means CC and item 2 means note; refreshControlEditor and parameterChanged use these
    // ids.
    controlCcNote.addItem (1, "CC");
    controlCcNote.addItem (2, "Note");
    controlCcNote.bumpListVersion();
    controlCcNote.selectId (1, true);

    const auto& definitions = getDefinitions();
    chanterTypeCurrent.clearItems();
    chanterTypeCurrent.addItem (defaultTypeItem, "_default_midi_chanter");
    for (int i = 0; i < definitions.size(); ++i)
        chanterTypeCurrent.addItem (definitions.getDefinition (i)->id, definitions.getDefinition (i)->name);
    chanterTypeCurrent.bumpListVersion();

    // Assigned parameters are found once here, not by key for every message.
    controlledParameters.resize ((size_t)MidiControlRegistry::getNumMidiControls());
    controlParameter.clearItems();
    for (int i = 0; i < MidiControlRegistry::getNumMidiControls(); ++i)
    {
        // Item i + 1 stands for registry index i, so getSelectedId () - 1 gives the index back;
        // item 1 is control 0.
        controlParameter.addItem (i + 1, MidiControlRegistry::getMidiControl (i)->getKey());
        controlledParameters[(size_t)i] = parameters.getMidiControlParameter (i);
    }
    controlParameter.bumpListVersion();
    controlParameter.selectId (1, true);
    refreshControlEditor();

    // Selected with fromUser false, the default type changes no channel, control or configuration
    // and clears followsDefault.
    const int defaultId = chanterTypeDefault.getSelectedId();
    selectChanterType (defaultId, false);
    chanterTypeCurrent.selectId (defaultId, true);

    // 200 ms, the step chanterLearnTick counts down by.
    startTimer (200);
}

MidiMapper::~MidiMapper()
{
    // The timer and listeners go first so no callback reaches a mapper being destroyed.
    stopTimer();
    chanterTypeDefault.removeChangeListener (this);
    modeManagementOn.removeChangeListener (this);
    chanterOn.removeChangeListener (this);
    presetName.removeChangeListener (this);

    // Nothing may call a mapper that is gone.
    for (auto* owned : ownedParameters())
        if (owned->getOwner() == this)
            owned->setOwner (nullptr);
    // Both loops release only parameters still owned by this mapper, so a claim made since by
    // another mapper stays.
    for (auto* key : otherOwnedKeys)
        if (auto* owned = parameters.findParameter (key); owned != nullptr && owned->getOwner() == this)
            owned->setOwner (nullptr);
}

// The constructor and destructor walk this same list, so every claim is matched by a release.
std::vector<VornParameter*> MidiMapper::ownedParameters()
{
    return { &chanterTypeCurrent, &chanterDetune,    &controlParameter,    &controlInversed, &controlSwitchType,
             &controlCcNote,      &controlValue,     &controlLearn,        &controlActivity, &keyboardActivity,
             &chanterActivity,    &chanterPitchBend, &pitchbendEmphasizer, &midiGlissando,   &chanterInNote,
             &chanterOutNote,     &chanterMode,      &chanterAlteration,   &presetLearn,     &presetProgram,
             &consoleActive,      &chanterLearn };
}

//==============================================================================
void MidiMapper::beginBlock() noexcept
{
    // The exchange reads and clears the flag in one step, so each request leads to one panic at
    // the start of a block.
    if (panicRequested.exchange (false))
        panicNow();
}

bool MidiMapper::handleIncomingMessage (juce::MidiMessage& message) noexcept
{
    // Every message is recorded and logged before routing, including those a role later consumes.
    lastEvent.record (message);
    console.log (message);
    const int channel = message.getChannel();

    // The handlers return false when they used the message and true when they did not, the
    // opposite of what handleIncomingMessage returns.
    if (channelMatches (controlChannel, channel))
    {
        if (!handleControlMessage (message))
        {
            // A consumed control message goes no further, even when its channel also matches the
            // chanter or keyboard role.
            markUsed (controlActivity);
            return false;
        }

        // Not used as a control, the message goes on to the chanter and keyboard checks.
        markUnused (controlActivity);
    }

    // The on-screen piano plays on channel 16, whatever the channel lists say.
    if (channel == 16 && !handleKeyboardMessage (message, true))
        return true;

    // A note or bend the chanter takes returns at once, so the keyboard role never sees it.
    if (chanterOn.getValue() && channelMatches (chanterChannel, channel))
    {
        if (!handleChanterMessage (message))
        {
            markUsed (chanterActivity);
            return true;
        }

        markUnused (chanterActivity);
    }

    // With the keyboard off or on another channel, an unclaimed message returns false.
    if (!keyboardOn.getValue() || !channelMatches (keyboardChannel, channel))
        return false;

    if (!handleKeyboardMessage (message, false))
    {
        markUsed (keyboardActivity);
        return true;
    }

    markUnused (keyboardActivity);
    return false;
}

bool MidiMapper::handleControlMessage (const juce::MidiMessage& message) noexcept
{
    // Controller 123 (all notes off) panics, and the message still goes on to learning and mapping
    // below.
    if (message.isController() && message.getControllerNumber() == 123)
        panicNow();

    if (message.isProgramChange())
    {
        // One-based, matching the console's display: a raw program 0 becomes 1.
        const int number = message.getProgramChangeNumber() + 1;

        // The list and the preset names are the message thread's: the audio
        // thread only notes the number and leaves the rest to it.
        if (presetLearn.getValue())
        {
            // Learning takes only one program change, which then selects nothing.
            presetLearn.setValue (false, true);
            learntProgram.store (number);
            // The number waits in an atomic; if two arrive before the message thread runs, the
            // later one wins.
            followUp.runNowOrRequest (followUpProgramLearnt);
            return false;
        }

        // A number the list does not know falls through to control learning and mapping.
        if (ProgramChangeList::getShared().hasNumber (number))
        {
            selectedProgram.store (number);
            followUp.runNowOrRequest (followUpProgramSelected);
            return false;
        }
    }

    // learnControl returns true when it learnt something, so the negation gives the handler's
    // convention.
    if (controlLearn.getValue())
        return !learnControl (message);

    const bool isController = message.isController();
    const bool isNote = message.isNoteOnOrOff();

    // Only controllers and notes can drive assigned parameters.
    if (!isController && !isNote)
        return true;

    const int number = isController ? message.getControllerNumber() : message.getNoteNumber();
    bool used = false;

    // Every record with the same number and kind is driven, so one controller can move several
    // parameters.
    for (size_t i = 0; i < controlledParameters.size(); ++i)
    {
        auto* record = MidiControlRegistry::getMidiControl ((int)i);
        auto* parameter = controlledParameters[i];

        if (record == nullptr || parameter == nullptr || record->getNumber() != number
            || record->isController() != isController)
            continue;

        if (isController)
        {
            // Continuous records take the raw 0..127 value; switch records drive only bool
            // parameters, on for any value above 0.
            if (record->isContinuous())
                parameter->setFromMidi (message.getControllerValue());
            else if (parameter->getType() == VornParameter::boolType)
                static_cast<VornBoolParameter*> (parameter)->setFromMidiSwitch (message.getControllerValue() > 0);
            used = true;
        }
        else if (!record->isContinuous() && parameter->getType() == VornParameter::boolType)
        {
            // Notes drive only switch records on bool parameters. A note-on presses, and a
            // note-off or a note-on of velocity 0 releases.
            static_cast<VornBoolParameter*> (parameter)->setFromMidiSwitch (message.isNoteOn());
            used = true;
        }
    }

    // Unused messages return true so the chanter and keyboard roles can try them.
    return !used;
}

bool MidiMapper::learnControl (const juce::MidiMessage& message) noexcept
{
    // With no record at the selected item nothing is learnt and learn mode stays on.
    auto* record = MidiControlRegistry::getMidiControl (controlParameter.getSelectedId() - 1);
    if (record == nullptr)
        return false;

    if (message.isController())
    {
        const int controller = message.getControllerNumber();
        // Controllers 126 and above are not learnt; learn mode waits for another message.
        if (controller >= 126)
            return false;

        // Controllers 96 and 97 (data increment and decrement) carry the number in their value.
        record->setIsCC (true);
        // For example, controller 96 with value 20 assigns number 20.
        record->setNumber (controller == 96 || controller == 97 ? message.getControllerValue() : controller);
    }
    else if (message.isNoteOnOrOff() && !record->isContinuous())
    {
        record->setIsCC (false);
        record->setNumber (message.getNoteNumber());
    }
    else
    {
        // A continuous control can learn only a controller, so its notes are ignored here.
        return false;
    }

    // One learnt message ends learn mode; the editor refresh and the save are left to the message
    // thread.
    controlLearn.setValue (false, true);
    followUp.runNowOrRequest (followUpEditor);
    return true;
}

void MidiMapper::runFollowUp (unsigned items)
{
    // Runs on the message thread; items is the set of flag bits requested since the last run.
    if ((items & followUpEditor) != 0)
    {
        refreshControlEditor();
        writeConfiguration();
    }

    if ((items & followUpProgramLearnt) != 0)
    {
        assignProgramToCurrentPreset (learntProgram.load());
        writeConfiguration();
    }

    // The number is checked again because the list may have changed since the audio thread looked.
    if ((items & followUpProgramSelected) != 0)
        if (const int number = selectedProgram.load(); ProgramChangeList::getShared().hasNumber (number))
            host.selectPresetNamed (ProgramChangeList::getShared().presetForNumber (number));
}

void MidiMapper::takeProgramChange()
{
    // A pending program selection is taken back from DeferredWork and run now, so it does not run
    // a second time later.
    if (followUp.withdraw (followUpProgramSelected) != 0)
        runFollowUp (followUpProgramSelected);
}

bool MidiMapper::handleChanterMessage (juce::MidiMessage& message) noexcept
{
    if (message.isPitchWheel() && chanterPitchBend.getValue())
    {
        // Some chanters send a stray 0 when the bend sensor lets go: a jump to
        // the very bottom from far away is not a bend.
        const int value = message.getPitchWheelValue();

        // For example, last 8192 and now 0 differ by 8192, so the 0 is ignored and the last value
        // kept; a 0 after 3000 is applied.
        if (!(std::abs (lastChanterBend.load() - value) > 5999 && value == 0))
        {
            applyPitchBend (value);
            lastChanterBend.store (value);
        }

        // The bend counts as used whether it was applied or filtered out.
        return false;
    }

    // Other messages are not the chanter's; returning true lets the keyboard role try them.
    if (!message.isNoteOnOrOff())
        return true;

    const int note = message.getNoteNumber();

    if (message.isNoteOn())
    {
        if (chanterLearn.getValue())
        {
            // While learning, the note sets MIDI_BB3_EQUIV and the message passes unchanged.
            bb3Equiv.setValue (juce::jmin (note, 127), false);
            return false;
        }

        keyboardNote = note;
        auto* definition = getCurrentDefinition();
        // For example, fondamental 62 and note 64 give offset 2 and the first note with that
        // offset; a note the definition lacks gives -1, and item 0 selects none.
        const int index = definition != nullptr ? definition->indexOfOffset (note - definition->fondamental) : -1;
        chanterOutNote.selectId (index + 1, false);
        // Each new chanter note resets both glissando parameters.
        glissandoNote.setValue (0, false);
        glissando.setValueQuantised (0.0, false);
    }

    const int relative = note - bb3Equiv.getValue();
    // Note-offs are shifted the same way so they end the note their note-on started. For example,
    // MIDI_BB3_EQUIV 62, note 64, no alteration and reference 60 give 62. The mask keeps the
    // result within 0..127, so 130 becomes 2.
    message.setNoteNumber ((relative + activeMap.offsetForNote (relative) + host.getChanterReferenceNote()) & 0x7f);
    return false;
}

bool MidiMapper::handleKeyboardMessage (juce::MidiMessage& message, bool fromChannel16) noexcept
{
    if (message.isPitchWheel() && chanterPitchBend.getValue())
    {
        applyPitchBend (message.getPitchWheelValue());
        return false;
    }

    if (!message.isNoteOnOrOff())
        return true;

    // The on-screen piano on channel 16 ignores the keyboard detune.
    const int detune = fromChannel16 ? 0 : (int)keyboardDetune.getValue();

    if (message.isNoteOn())
    {
        keyboardNote = message.getNoteNumber();
        // Held keys are remembered so a release can fall back to one still down.
        heldNotes.press (keyboardNote, message.getFloatVelocity());
        message.setNoteNumber ((keyboardNote + detune) & 0x7f);
        return false;
    }

    // For example, press 60, press 64, release 64: 60 sounds again at its own velocity. With no
    // key left, keyboardNote stays and the rebuilt note-on below has velocity 0.
    if (heldNotes.release (message.getNoteNumber()) && !heldNotes.isEmpty())
        keyboardNote = heldNotes.top();

    // Before any key was played there is no note to sound again: the release passes as it came.
    if (keyboardNote < 0)
        return false;

    // Last-note priority: the key still held on top sounds again, or the
    // released one stops with velocity 0.
    const auto velocity = (juce::uint8)juce::roundToInt (heldNotes.topVelocity() * 127.0f);
    // The time stamp is kept because the rebuilt message would otherwise lose the original's.
    const auto time = message.getTimeStamp();
    message = juce::MidiMessage::noteOn (message.getChannel(), (keyboardNote + detune) & 0x7f, velocity);
    message.setTimeStamp (time);
    return false;
}

void MidiMapper::applyPitchBend (int value) noexcept
{
    // One semitone up and down; computed in single precision like the devices' own firmware tables.
    const float position = ((float)value - 8191.5f) / 16383.0f;
    const float exponent = 2.0f * position / 12.0f;
    pitchBend.setValueQuantised (std::pow (2.0, (double)exponent), false);
}

void MidiMapper::updateLastEventDisplay (bool idle) noexcept
{
    if (!idle)
    {
        idleBlocks = 0;
        return;
    }

    // Idle blocks are counted to 1001 and the last event is cleared once on passing 1000; further
    // idle blocks do nothing until activity resets the count.
    if (idleBlocks <= 1000 && ++idleBlocks > 1000)
        lastEvent.clear();
}

bool MidiMapper::channelMatches (const VornEnumParameter& channelList, int channel) noexcept
{
    const int item = channelList.getSelectedId();
    // System messages report channel 0 and so match only item 1 (all channels); channel 3 matches
    // item 4.
    return item == 1 || (channel > 0 && item == channel + 1);
}

void MidiMapper::markUsed (VornDoubleParameter& activity) noexcept
{
    // Meter values: 1 means only used messages, 2 only unused ones, and 3 both; markUsed turns 2
    // or 3 into 3, and the timer resets all to 0.
    activity.setValueQuantised (activity.getValue() > 1.0 ? 3.0 : 1.0, false);
}

void MidiMapper::markUnused (VornDoubleParameter& activity) noexcept
{
    const double value = activity.getValue();

    // Below 1 becomes 2, exactly 1 becomes 3, and 2 or 3 stay as they are.
    if (value < 2.0)
        activity.setValueQuantised (value < 1.0 ? 2.0 : 3.0, false);
}

void MidiMapper::panicNow() noexcept
{
    // Held keys are forgotten so later releases cannot bring back a stopped note.
    host.stopChanterForPanic();
    host.stopRecorderForPanic();
    droneOn.setValue (false, false);
    heldNotes.clear();
}

const MidiChanterDefinition* MidiMapper::getCurrentDefinition() const noexcept
{
    // An index outside the list gives nullptr, and every caller then works with offset 0 or no
    // definition.
    return getDefinitions().getDefinition (currentDefinitionIndex.load());
}

//==============================================================================
void MidiMapper::selectChanterType (int id, bool fromUser)
{
    const auto& definitions = getDefinitions();
    const int index = definitions.indexOfDefinition (id);
    // The sensor switch is shown only for sensor type ids, even when the id is unknown or already
    // in force.
    sensorIsKorvel.setHidden (!MidiChanterDefinition::isSensorTypeId (id));

    // An unknown id or the definition already in force changes nothing more, followsDefault
    // included.
    if (index < 0 || index == currentDefinitionIndex.load())
        return;

    currentDefinitionIndex.store (index);
    const auto& definition = *definitions.getDefinition (index);
    sensorKrmMode.setValue (definition.krm, false);

    // Definitions with id 0 or 1 leave the reference note as it is; others set it to their
    // fondamental, held within -2..127.
    if (definition.id > 1)
        bb3Equiv.setValue (juce::jlimit (-2, 127, definition.fondamental), true);

    if (fromUser)
    {
        // Only a change of the default type arrives with fromUser true; the default item's text
        // then names the definition in force.
        chanterTypeCurrent.setCustomItemText (Translation::translate ("_default_midi_chanter") + " (" + definition.name
                                              + ")");

        // -1 leaves the channel list as it is, and so does any other value channelItem maps to 0.
        if (definition.chanterChannel != -1)
            if (const int item = channelItem (definition.chanterChannel); item > 0)
                chanterChannel.selectId (item, false);

        if (definition.controlChannel != -1)
            if (const int item = channelItem (definition.controlChannel); item > 0)
                controlChannel.selectId (item, false);

        if (definition.bourdon != -1)
        {
            if (auto* drone = MidiControlRegistry::findMidiControl ("DRONE_ON"))
            {
                drone->setIsCC (false);
                drone->setNumber (definition.bourdon);
                drone->setInverted (false);
                // Drone switch behaviour is chosen from the definition's name: auto for the one
                // type, momentary for others.
                drone->setSwitchType (definition.name.contains ("Korvel") ? MidiControlRecord::autoSwitch
                                                                          : MidiControlRecord::moment);
            }
        }

        if (definition.glissando != -1)
            assignController ("GLISSANDO", definition.glissando);
        if (definition.glissandoNote != -1)
            assignController ("GLISSANDO_NOTE", definition.glissandoNote);

        // Channels and control records changed here are saved right away.
        writeConfiguration();
    }
    else
    {
        // Callers that follow the default type set followsDefault back to true after this call.
        followsDefault = false;
    }

    refreshChanterNoteMap();
}

void MidiMapper::useDefaultChanterType (bool quiet)
{
    // The item is selected first, and followsDefault is set last because selectChanterType clears
    // it.
    chanterTypeCurrent.selectId (defaultTypeItem, quiet);
    selectChanterType (chanterTypeDefault.getSelectedId(), false);
    followsDefault = true;
}

void MidiMapper::selectChanterMode (int id)
{
    // -1 switches alteration off and falls back to mode 0.
    if (id == -1)
    {
        chanterAlteration.setValue (false, false);
        id = 0;
    }

    const int index = modes.indexOfId (id);

    // An unknown mode id keeps the current mode and its map.
    if (index < 0)
    {
        Alerts::showWarning (Messages::cornavoxTitle(), Messages::chanterModeNotFound());
        return;
    }

    // The index is stored before the refresh, which reads it.
    currentModeIndex = index;
    refreshChanterNoteMap();
    chanterMode.selectId (id + ChanterModes::itemIdOffset, true);
}

void MidiMapper::refreshChanterNoteMap()
{
    const bool management = modeManagementOn.getValue();
    const bool alteration = chanterAlteration.getValue();
    const bool chanter = chanterOn.getValue();

    // The mode list shows only when management, alteration and the chanter are all on.
    chanterMode.setHidden (!(management && alteration && chanter));
    chanterAlteration.setHidden (!(management && chanter));
    chanterDetune.setHidden (!management);

    auto* definition = getCurrentDefinition();
    auto next = std::make_unique<Transposer>();

    // Without a definition in force notes are only shifted by the reference note.
    if (definition != nullptr && management && alteration)
    {
        // A mode other than 0 is also copied into the custom mode, so later edits start from it.
        next->assignPairs (modes[currentModeIndex]);
        if (currentModeIndex != 0)
            modes.custom().assignPairs (modes[currentModeIndex]);

        // Before the first preset is applied the chanter's notes are unknown, so no note is
        // remapped.
        if (presetName.getValue() != nameBeforeFirstPreset)
            remapUnplayableNotes (*definition, *next);
    }
    else
    {
        next->assignPairs (modes[modes.getNeutralIndex()]);
    }

    // The map is replaced as a whole, so the audio thread reads either the old map or the new one.
    activeMap.publish (std::move (next));

    // The out-note selection is saved here and restored after the lists are refilled.
    const int selectedOutNote = chanterOutNote.getSelectedId();
    {
        const VornEnumParameter::Refill inRefill (chanterInNote), outRefill (chanterOutNote);
        chanterInNote.clearItems();
        chanterOutNote.clearItems();
        // The detune shown is reset because the selected note may change.
        chanterDetune.setValue (0.0, true);

        if (definition != nullptr)
        {
            for (int i = 0; i < definition->getNumNotes(); ++i)
            {
                // Flag 1 marks notes whose offset the map alters.
                const int altered = std::abs (alterationOfNote (i)) > 0 ? 1 : 0;
                // The in note is what the device sends (offset plus fondamental); the out note is
                // what sounds.
                chanterInNote.addItem (i + 1, definition->getOffset (i) + definition->fondamental, altered);
                chanterOutNote.addItem (i + 1, outputNoteOfIndex (i), altered);
            }
        }
    }

    chanterInNote.bumpListVersion();
    chanterOutNote.bumpListVersion();
    chanterOutNote.selectId (selectedOutNote, false);
}

void MidiMapper::remapUnplayableNotes (const MidiChanterDefinition& definition, Transposer& map)
{
    const int reference = host.getChanterReferenceNote();
    const int numNotes = definition.getNumNotes();
    // Works from the map being built, not from activeMap, so earlier remappings in this pass
    // count.
    auto soundingNote = [&] (int index)
    {
        const int offset = definition.getOffset (index);
        return offset + map.offsetForNote (offset) + reference;
    };

    // A note the chanter cannot play falls to the highest playable note met so
    // far or, before any, rises to the next playable one; with none at all it
    // stays as it is.
    int best = -1;

    // Example with reference 60 and offsets 0, 2, 4 sounding 60, 62, 64, where the chanter has 60
    // and 64. At i = 1, best is 60, so offset 2 maps to 60 - 60 - 2 = -2. Had 60 been missing, i =
    // 0 would search upward and map offset 0 to +2.
    for (int i = 0; i < numNotes; ++i)
    {
        const int note = soundingNote (i);

        if (host.chanterHasNote (note))
        {
            best = juce::jmax (best, note);
            continue;
        }

        // The search upward runs only while nothing playable has been met and stops at the first
        // playable note.
        for (int j = i + 1; best == -1 && j < numNotes; ++j)
            if (const int above = soundingNote (j); host.chanterHasNote (above))
                best = above;

        // The remapping goes into both the new map and the custom mode.
        if (best != -1)
        {
            const int offset = definition.getOffset (i);
            map.setNoteMapping (offset, best - reference - offset);
            modes.custom().setNoteMapping (offset, best - reference - offset);
        }
    }
}

void MidiMapper::setNoteAlteration (int index, int alteration, bool selectCustom)
{
    auto* definition = getCurrentDefinition();
    const int offset = definition != nullptr ? definition->getOffset (index) : 0;

    // The alteration is written to the map in force and to the custom mode alike.
    activeMap.publishEdited ([&] (Transposer& map) { map.setNoteMapping (offset, alteration); });
    modes.custom().setNoteMapping (offset, alteration);

    // -2 is the same id loadPresetXml selects after loading a custom map.
    if (selectCustom)
        selectChanterMode (-2);
}

int MidiMapper::alterationOfNote (int index) const noexcept
{
    auto* definition = getCurrentDefinition();
    // With no definition in force, offset 0 is looked up.
    return activeMap.offsetForNote (definition != nullptr ? definition->getOffset (index) : 0);
}

int MidiMapper::outputNoteOfIndex (int index) const noexcept
{
    auto* definition = getCurrentDefinition();
    const int offset = definition != nullptr ? definition->getOffset (index) : 0;
    // The same sum the chanter applies to incoming notes, with the offset taking the place of the
    // relative note.
    return offset + activeMap.offsetForNote (offset) + host.getChanterReferenceNote();
}

void MidiMapper::savePresetXml (juce::XmlElement& parent) const
{
    auto* midi = parent.createNewChildElement ("MIDI");
    // -1 is stored while the default type is followed, so a later load follows whatever default is
    // then in force.
    midi->setAttribute ("controlerType", followsDefault ? -1 : chanterTypeCurrent.getSelectedId());
    midi->setAttribute ("PitchBend", chanterPitchBend.getValue() ? 1 : 0);
    midi->setAttribute (emphasisAttribute, pitchbendEmphasizer.getValue());
    midi->setAttribute ("Glissando", midiGlissando.getValue() ? 1 : 0);
    midi->setAttribute ("AlterationMidi", chanterAlteration.getValue() ? 1 : 0);

    // The note map is saved only in mode 0.
    if (currentModeIndex == 0)
        modes[0].saveToXml (*midi);
}

Message MidiMapper::refusalOfPresetXml (const juce::XmlElement& element) const
{
    // The first refusal among these checks is reported, placed within the MIDI element.
    return AttributeChecks::within (
        "MIDI",
        AttributeChecks::firstOf ({ AttributeChecks::number (element, emphasisAttribute, pitchbendEmphasizer),
                                    AttributeChecks::wholeNumber (element, "controlerType"),
                                    Transposer::refusalOfMaps (element) }));
}

void MidiMapper::loadPresetXml (const juce::XmlElement& element)
{
    // A missing or unreadable type gives -1; both -1 and 1 follow the default type.
    const int type = XmlFiles::readIntAttribute (element, "controlerType", -1).value_or (-1);

    if (type == -1 || type == 1)
        useDefaultChanterType (true);
    else
        chanterTypeCurrent.selectId (type, false);

    // Missing attributes give pitch bend on, glissando off, emphasis 0 and alteration on.
    chanterPitchBend.setValue (element.getBoolAttribute ("PitchBend", true), false);
    midiGlissando.setValue (element.getBoolAttribute ("Glissando", false), false);
    pitchbendEmphasizer.setValueQuantised (
        XmlFiles::readNumberAttribute (element, emphasisAttribute, 0.0).value_or (0.0), false);

    // The map is emptied before the children are read; each Transposer child loads into the custom
    // mode and selects it, so the last one wins.
    activeMap.publish (std::make_unique<Transposer>());

    for (auto* child : element.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("Transposer"))
        {
            modes.custom().loadFromXml (*child);
            selectChanterMode (-2);
        }
    }

    chanterAlteration.setValue (element.getBoolAttribute ("AlterationMidi", true), false);
}

void MidiMapper::resetPresetSettings()
{
    // Unlike a preset load, the default item is selected with notification, and alteration, pitch
    // bend and glissando are reset with theirs.
    activeMap.publish (std::make_unique<Transposer>());
    chanterTypeCurrent.selectId (defaultTypeItem, false);
    selectChanterType (chanterTypeDefault.getSelectedId(), false);
    followsDefault = true;
    chanterAlteration.setValue (true, true);
    chanterPitchBend.setValue (true, true);
    midiGlissando.setValue (false, true);
}

//==============================================================================
void MidiMapper::timerCallback()
{
    // Cleared each tick, the meters show only what arrived in the last 200 ms or so.
    controlActivity.setValue (0.0, true);
    chanterActivity.setValue (0.0, true);
    keyboardActivity.setValue (0.0, true);
    lastEventParameter.setValue (lastEvent.getText(), true);
    chanterLearnTick();
}

void MidiMapper::chanterLearnTick()
{
    // Nothing runs unless a learn window is open.
    if (learnRemaining <= 0.0)
        return;

    learnRemaining -= timerSeconds;

    // From 5.0, 25 steps of 0.2 end slightly below 0: the window lasts 5 s.
    if (chanterLearn.getValue() && learnRemaining <= 0.0)
    {
        chanterLearn.setValue (false, true);
        learnRemaining = 0.0;
        writeConfiguration();
        chanterLearnTimer.setHidden (true);
    }

    // The remainder is shown rounded up: 4.8 shows "5", and the closing 0 shows "0".
    chanterLearnTimer.setValue (juce::String ((int)std::ceil (learnRemaining)), true);
}

//==============================================================================
int MidiMapper::programNumberForPreset (const juce::String& name)
{
    return ProgramChangeList::getShared().numberForPreset (name);
}

void MidiMapper::setProgramNumberForPreset (const juce::String& name, int number)
{
    ProgramChangeList::getShared().setNumberForPreset (name, number);
}

void MidiMapper::assignProgramToCurrentPreset (int number)
{
    // The number is stored under the current preset name and shown at once.
    setProgramNumberForPreset (presetName.getValue(), number);
    showPresetProgram (number);
}

int MidiMapper::programNumberOfCurrentPreset() const
{
    return programNumberForPreset (presetName.getValue());
}

void MidiMapper::removeCurrentPresetProgram()
{
    // Only the first entry with that name is removed, and the field is hidden with -1.
    ProgramChangeList::getShared().removeFirstNamed (presetName.getValue());
    presetLearn.setValue (false, true);
    presetProgram.setValue (-1.0, false);
    presetProgram.setHidden (true);
    writeConfiguration();
}

void MidiMapper::showPresetProgram (int number)
{
    presetProgram.setValueQuantised (number, true);
    // A negative number hides the field.
    presetProgram.setHidden (number < 0);
}

void MidiMapper::clearSelectedControlAssignment()
{
    // -1 marks the selected control as unassigned.
    controlValue.setValue (-1, true);
    if (auto* record = MidiControlRegistry::getMidiControl (controlParameter.getSelectedId() - 1))
        record->setNumber (-1);
}

void MidiMapper::parameterChanged (VornParameter* parameter)
{
    if (parameter == &chanterAlteration)
    {
        markPresetModified();

        // A MIDI switch may change it on the audio thread, where the note map
        // and the note lists cannot be rebuilt: that is left to the message thread.
        noteMapRefresh.runNowOrRequest (1);
    }
    else if (parameter == &pitchbendEmphasizer || parameter == &chanterPitchBend || parameter == &midiGlissando)
    {
        markPresetModified();
    }
    else if (parameter == &chanterTypeCurrent)
    {
        const int id = chanterTypeCurrent.getSelectedId();

        // The default item makes the mapper follow the default type.
        if (id == defaultTypeItem)
        {
            selectChanterType (chanterTypeDefault.getSelectedId(), false);
            followsDefault = true;
        }
        else
        {
            // An id missing from the list leaves followsDefault as it was.
            selectChanterType (id, false);

            // Chosen by name, the type stays even when it is the default one
            // already in force, and the preset keeps it.
            if (getDefinitions().indexOfDefinition (id) >= 0)
                followsDefault = false;
        }

        // Any change of type counts as a change of the preset.
        markPresetModified();
    }
    else if (parameter == &controlParameter)
    {
        refreshControlEditor();
    }
    else if (parameter == &controlSwitchType || parameter == &controlInversed || parameter == &controlCcNote
             || parameter == &controlValue)
    {
        auto* record = MidiControlRegistry::getMidiControl (controlParameter.getSelectedId() - 1);
        if (record == nullptr)
            return;

        // Each editor field is written into the selected record, then the configuration is saved.
        if (parameter == &controlSwitchType)
            record->setSwitchType (controlSwitchType.getSelectedId());
        else if (parameter == &controlInversed)
            record->setInverted (controlInversed.getValue());
        else if (parameter == &controlValue)
            record->setNumber (controlValue.getValue());
        else
        {
            // Switching between CC and note also refreshes the editor, since the value shows as a
            // note name only for notes.
            record->setIsCC (controlCcNote.getSelectedId() == 1);
            refreshControlEditor();
        }

        writeConfiguration();
    }
    else if (parameter == &consoleActive)
    {
        // The ON or OFF line is added after the queued lines are written.
        console.switched (consoleActive.getValue());
    }
    else if (parameter == &chanterLearn)
    {
        // Switched off before the window ends, the window ends at once.
        learnRemaining = chanterLearn.getValue() ? chanterLearnSeconds : 0.0;
        // The remaining seconds are shown rounded up, and the countdown is visible only while
        // learning.
        chanterLearnTimer.setValue (juce::String ((int)std::ceil (learnRemaining)), true);
        chanterLearnTimer.setHidden (!chanterLearn.getValue());
    }
    else if (parameter == &chanterMode)
    {
        selectChanterMode (chanterMode.getSelectedId() - ChanterModes::itemIdOffset);
        markPresetModified();
    }
    else if (parameter == &chanterOutNote)
    {
        // The detune of the selected note; hidden with the mode management, like the mode itself.
        chanterDetune.setHidden (!modeManagementOn.getValue());
        // The detune field shows the selected out note's alteration.
        chanterDetune.setValueQuantised (alterationOfNote (chanterOutNote.getSelectedId() - 1), true);
    }
    else if (parameter == &chanterDetune)
    {
        const int item = chanterOutNote.getSelectedId();

        // With no out note selected there is nothing to alter.
        if (item < 1)
            return;

        // The detune is rounded to a whole alteration, and the mode switches to custom.
        setNoteAlteration (item - 1, juce::roundToInt (chanterDetune.getValue()), true);
        const int note = outputNoteOfIndex (item - 1);
        // Only the edited item's note is changed; the list is not rebuilt.
        chanterOutNote.setNoteForId (item, note);
        markPresetModified();

        // The engine plays the altered note once, or stops it when it already sounds.
        nextNote.setValue (note == currentNote.getValue() ? -2 : note, false);
    }
}

void MidiMapper::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A change of the default type counts as a user choice, so the definition's channels and
    // controls are applied and saved.
    if (source == &chanterTypeDefault)
        selectChanterType (chanterTypeDefault.getSelectedId(), true);
    else if (source == &modeManagementOn || source == &chanterOn)
        refreshChanterNoteMap();
    else if (source == &presetName)
        showPresetProgram (programNumberOfCurrentPreset());
}

void MidiMapper::refreshControlEditor()
{
    // Loads the editor from the selected record; continuous records are held to CC with no switch
    // type.
    auto* record = MidiControlRegistry::getMidiControl (controlParameter.getSelectedId() - 1);

    if (record == nullptr)
        return;

    // For continuous records the CC or note choice is fixed to CC and disabled.
    if (record->isContinuous())
    {
        controlValue.setShowAsNoteName (false);
        controlSwitchType.setHidden (true);
        controlCcNote.selectId (1, true);
        controlCcNote.setEnabled (false);
    }
    else
    {
        controlValue.setShowAsNoteName (!record->isController());
        controlSwitchType.setHidden (false);
        controlSwitchType.selectId (record->getSwitchType(), true);
        controlCcNote.setEnabled (true);
    }

    controlInversed.setValue (record->isInverted(), true);
    controlCcNote.selectId (record->isController() ? 1 : 2, true);
    // The number is shown within -2..127.
    controlValue.setValue (juce::jlimit (-2, 127, record->getNumber()), true);
}

void MidiMapper::markPresetModified()
{
    // Set without notification, as the other preset flags here are.
    presetModified.setValue (true, false);
}

void MidiMapper::writeConfiguration()
{
    // The whole configuration is written, not only the part that changed.
    VornParameterManager::saveConfig();
}
