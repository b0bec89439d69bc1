/*
 * Moves the MIDI settings between the attributes of a MIDI element and three places: the global
 * parameters, the MidiControlRegistry records and the shared program-change list. Every helper
 * finds its parameter by key and does nothing when that parameter is absent, so a missing
 * parameter is left out on save and untouched on load. Loading applies the plain flags and numbers
 * first. It then applies the chanter type, which can override the two on flags, and then the
 * channels, the assignments and the program changes. registerWithConfiguration ties both
 * directions to the configuration's MIDI section.
 */
#include "midi/MidiSettings.h"

#include "midi/ProgramChangeList.h"
#include "params/ConfigFile.h"
#include "params/MidiControlRegistry.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornEnumParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornParameterManager.h"
#include "platform/XmlFiles.h"

namespace
{
/** The stored form of a channel list: its item minus 1 (0 for all channels). */
int channelValue (const char* key)
{
    // A missing list counts as 0 (all channels); selected item 3 is stored as 2.
    auto* list = VornParameterManager::findGlobalParameter<VornEnumParameter> (key);
    return list != nullptr ? list->getSelectedId() - 1 : 0;
}

/** Channels 1..15 and 0 (all) can be chosen; anything else reads as all
    channels, so a damaged file never leaves a path deaf. */
int readableChannel (juce::int64 channel)
{
    // For example 16, -1 or a huge old value all read as 0.
    return juce::isPositiveAndBelow (channel, (juce::int64)16) ? (int)channel : 0;
}

// The inverse of channelValue: channel 0 selects item 1, channel 4 selects item 5.
void selectChannel (const char* key, int channel)
{
    if (auto* list = VornParameterManager::findGlobalParameter<VornEnumParameter> (key))
        list->selectId (channel + 1, true);
}

int intAttribute (const juce::XmlElement& element, const char* name, int defaultValue)
{
    // The default stands both when the attribute is absent and when readIntAttribute gives no
    // value.
    return XmlFiles::readIntAttribute (element, name, defaultValue).value_or (defaultValue);
}

void setFlag (const char* key, bool value)
{
    if (auto* flag = VornParameterManager::findGlobalParameter<VornBoolParameter> (key))
        flag->setValue (value, true);
}

void readMidiFlag (const juce::XmlElement& element, const char* name, const char* key, bool defaultValue)
{
    setFlag (key, element.getBoolAttribute (name, defaultValue));
}

void readNumber (const juce::XmlElement& element, const char* name, const char* key, double defaultValue)
{
    if (auto* parameter = VornParameterManager::findGlobalParameter<VornDoubleParameter> (key))
        parameter->setValueQuantised (
            XmlFiles::readNumberAttribute (element, name, defaultValue).value_or (defaultValue), true);
}

void writeFlag (juce::XmlElement& element, const char* name, const char* key)
{
    if (auto* flag = VornParameterManager::findGlobalParameter<VornBoolParameter> (key))
        element.setAttribute (name, flag->getValue() ? 1 : 0);
}

void writeNumber (juce::XmlElement& element, const char* name, const char* key)
{
    if (auto* parameter = VornParameterManager::findGlobalParameter<VornDoubleParameter> (key))
        element.setAttribute (name, parameter->getValue());
}

void readAssignment (const juce::XmlElement& child)
{
    auto* record = MidiControlRegistry::findMidiControl (child.getStringAttribute ("name"));
    // An assignment whose name no registered control has is skipped.
    if (record == nullptr)
        return;

    record->setIsCC (intAttribute (child, "CC", 0) != 0);
    // With no readable number the control gets -1, the number saveSettingsXml treats as unassigned
    // and leaves out.
    record->setNumber (XmlFiles::readIntAttribute (child, "value", 0).value_or (-1));
    const int toggle = intAttribute (child, "toggle", 0);
    // Stored toggles 0, 1 and 2 become switch types 1, 2 and 3; any other value falls back to
    // moment.
    record->setSwitchType (toggle >= 0 && toggle <= 2 ? toggle + 1 : MidiControlRecord::moment);
    record->setInverted (intAttribute (child, "inversed", 0) != 0);
}
} // namespace

void MidiSettings::saveSettingsXml (juce::XmlElement& parent)
{
    auto* midi = parent.createNewChildElement ("MIDI");

    writeNumber (*midi, "transpose", "MIDI_KEYBOARD_DETUNE");
    midi->setAttribute ("ChanterMidiChannel", channelValue ("MIDI_CHANTER_CHANNEL"));
    writeFlag (*midi, "ChanterMidiON", "MIDI_CHANTER_ON");
    midi->setAttribute ("KeyboardMidiChannel", channelValue ("MIDI_KEYBOARD_CHANNEL"));
    writeFlag (*midi, "KeyboardMidiON", "MIDI_KEYBOARD_ON");
    midi->setAttribute ("ControlMidiChannel", channelValue ("MIDI_CONTROL_CHANNEL"));
    if (auto* type = VornParameterManager::findGlobalParameter<VornEnumParameter> ("MIDI_CHANTER_TYPE_DEFAULT"))
        midi->setAttribute ("controlerType", type->getSelectedId());
    if (auto* reference = VornParameterManager::findGlobalParameter<VornNoteParameter> ("MIDI_BB3_EQUIV"))
        midi->setAttribute ("chanterFondamental", reference->getValue());
    writeFlag (*midi, "ChanterModeMgtOn", "MIDI_CHANTER_MODE_MGT_ON");
    writeFlag (*midi, "Staccato", "MIDI_STACCATO");
    writeFlag (*midi, "Velocity", "MIDI_VELOCITY");
    writeNumber (*midi, "Holdtime", "MIDI_HOLDTIME");

    for (int i = 0; i < MidiControlRegistry::getNumMidiControls(); ++i)
    {
        auto* record = MidiControlRegistry::getMidiControl (i);
        // Controls numbered -1 are unassigned and get no MIDI_PARAM child.
        if (record->getNumber() == -1)
            continue;

        auto* child = midi->createNewChildElement ("MIDI_PARAM");
        child->setAttribute ("name", record->getKey());
        child->setAttribute ("value", record->getNumber());
        child->setAttribute ("CC", record->isController() ? 1 : 0);
        child->setAttribute ("inversed", record->isInverted() ? 1 : 0);
        // Clamped to 1..3 and then reduced by 1, so the file holds 0..2, the range readAssignment
        // maps back.
        child->setAttribute ("toggle", juce::jlimit (1, 3, record->getSwitchType()) - 1);
    }

    // The PC children follow the MIDI_PARAM children in the same element.
    ProgramChangeList::getShared().saveToXml (*midi);
}

void MidiSettings::loadSettingsXml (const juce::XmlElement& element)
{
    // The keyboard transposition is stored as a whole number of semitones.
    if (auto* detune = VornParameterManager::findGlobalParameter<VornDoubleParameter> ("MIDI_KEYBOARD_DETUNE"))
        detune->setValueQuantised (intAttribute (element, "transpose", 0), true);
    // The reference note defaults to 70 and is held to -2..127 whatever the file says.
    if (auto* reference = VornParameterManager::findGlobalParameter<VornNoteParameter> ("MIDI_BB3_EQUIV"))
        reference->setValue (juce::jlimit (-2, 127, intAttribute (element, "chanterFondamental", 70)), true);
    readMidiFlag (element, "ChanterMidiON", "MIDI_CHANTER_ON", true);
    readMidiFlag (element, "KeyboardMidiON", "MIDI_KEYBOARD_ON", true);
    readMidiFlag (element, "ChanterModeMgtOn", "MIDI_CHANTER_MODE_MGT_ON", true);
    readMidiFlag (element, "Velocity", "MIDI_VELOCITY", false);
    readMidiFlag (element, "Staccato", "MIDI_STACCATO", false);
    readNumber (element, "Holdtime", "MIDI_HOLDTIME", 0.1);

    auto* defaultType = VornParameterManager::findGlobalParameter<VornEnumParameter> ("MIDI_CHANTER_TYPE_DEFAULT");
    // Without controlerType the current selection is kept, since the last branch selects it again.
    // With no type parameter at all the default is -1, and no branch below touches the type.
    const int type
        = intAttribute (element, "controlerType", defaultType != nullptr ? defaultType->getSelectedId() : -1);

    // These steps run after the flags were read, so an older file's chanterMidi overrides
    // ChanterMidiON and KeyboardMidiON and also wins over controlerType.
    if (element.getBoolAttribute ("chanterMidi", false))
    {
        if (defaultType != nullptr)
            defaultType->selectId (2, true);
        setFlag ("MIDI_KEYBOARD_ON", false);
        setFlag ("MIDI_CHANTER_ON", true);
    }
    else if (type == 1)
    {
        // Older files' keyboard setting.
        setFlag ("MIDI_KEYBOARD_ON", true);
        // Type 1 is never selected in the parameter: the selection keeps its current value while
        // only the flags change.
        setFlag ("MIDI_CHANTER_ON", false);
        setFlag ("MIDI_CHANTER_MODE_MGT_ON", false);
    }
    else if (defaultType != nullptr)
    {
        defaultType->selectId (type, true);
    }

    // Older files count the channel from 0 under other names.
    const int chanter
        = readableChannel (element.hasAttribute ("channel") ? (juce::int64)intAttribute (element, "channel", 0) + 1
                                                            : intAttribute (element, "ChanterMidiChannel", 0));
    // Keyboard falls back to the chanter channel, and control falls back to keyboard. A file with
    // only ChanterMidiChannel 3 puts all three on 3; an old channel of 2 means 3.
    const int keyboard = readableChannel (intAttribute (element, "KeyboardMidiChannel", chanter));
    // The cast to int64 before + 1 keeps an old value at the top of int from overflowing;
    // readableChannel then makes it 0.
    const int control = readableChannel (element.hasAttribute ("controlChannel")
                                             ? (juce::int64)intAttribute (element, "controlChannel", 0) + 1
                                             : intAttribute (element, "ControlMidiChannel", keyboard));
    selectChannel ("MIDI_CHANTER_CHANNEL", chanter);
    selectChannel ("MIDI_KEYBOARD_CHANNEL", keyboard);
    selectChannel ("MIDI_CONTROL_CHANNEL", control);

    // Exactly this tag: the framework's own lookup ignores letter case.
    for (auto* child : element.getChildIterator())
        if (child->getTagName() == "MIDI_PARAM")
            readAssignment (*child);

    // The program-change list is replaced whole from this element's PC children, even when there
    // are none.
    ProgramChangeList::getShared().loadFromXml (element);
}

void MidiSettings::registerWithConfiguration()
{
    // The lambdas capture nothing and only forward to the statics.
    ConfigFile::addSection ({ "MIDI", [] (juce::XmlElement& root) { saveSettingsXml (root); },
                              [] (const juce::XmlElement& element) { loadSettingsXml (element); } });
}
