/*
 * Keeps three sets of drone parameters in step with the first three notes of a polyphonic voice.
 * claim fetches each set of seven parameters from the manager and makes this source their owner.
 * parameterChanged routes an edit to applyChange, which writes it into the note and sets
 * PRESET_MODIFIED; refreshDrone and refreshDroneTuning publish the notes' values back quietly.
 * Sample choices travel as item ids, made by sampleItemId and read back by decodeSampleItemId.
 * copyChordFromChanterSpare takes each drone's interval and frequency ratio to the chanter
 * fundamental from the spare notes of another preset.
 */
#include "engine/VornDroneSource.h"

#include "engine/VornChanterSource.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"

namespace
{
// The encoding of sample items leaves room for 99 samples per instrument.
constexpr int samplesPerInstrument = 99;
} // namespace

VornDroneSource::Drone VornDroneSource::claim (VornParameterManager& manager, int number, VornParameterOwner& owner)
{
    // Builds the key for this drone; for example, number 2 and "DRONE_GAIN_" give "DRONE_GAIN_2".
    const auto key = [number] (const char* prefix) { return juce::String (prefix) + juce::String (number); };
    Drone drone { manager.requireParameter<VornDoubleParameter> (key ("DRONE_PAN_")),
                  manager.requireParameter<VornBoolParameter> (key ("DRONE_ON_")),
                  manager.requireParameter<VornDoubleParameter> (key ("DRONE_DETUNE_")),
                  manager.requireParameter<VornDoubleParameter> (key ("DRONE_TUNING_")),
                  manager.requireParameter<VornDoubleParameter> (key ("DRONE_GAIN_")),
                  manager.requireParameter<VornNoteParameter> (key ("DRONE_NOTE_")),
                  manager.requireParameter<VornStringEnumParameter> (key ("DRONE_SAMPLE_")) };

    // The source owns all seven parameters, so their edits reach its parameterChanged.
    for (VornParameter* p : std::initializer_list<VornParameter*> { &drone.pan, &drone.on, &drone.detune, &drone.tuning,
                                                                    &drone.gain, &drone.note, &drone.sample })
        p->setOwner (&owner);
    // The sample list starts empty and addInstrument fills it; bumping the version tells its
    // listeners that the list changed.
    drone.sample.clearItems();
    drone.sample.bumpListVersion();
    return drone;
}

VornDroneSource::VornDroneSource (VornParameterManager& manager)
    : VornVoiceSource (false, 1)
    , drones { { claim (manager, 1, *this), claim (manager, 2, *this), claim (manager, 3, *this) } }
    , presetModified (manager.requireParameter<VornBoolParameter> ("PRESET_MODIFIED"))
    , chanterFundamental (manager.requireParameter<VornNoteParameter> ("FONDAMENTAL"))
    , fundamentalTuning (manager.requireParameter<VornDoubleParameter> ("FOND_TUNING"))
{
}

VornDroneSource::~VornDroneSource()
{
    // Only parameters this source still owns are released, so an owner that took one over later
    // keeps it.
    for (auto& d : drones)
        for (VornParameter* p :
             std::initializer_list<VornParameter*> { &d.pan, &d.on, &d.detune, &d.tuning, &d.gain, &d.note, &d.sample })
            if (p->getOwner() == this)
                p->setOwner (nullptr);
}

int VornDroneSource::sampleItemId (int instrumentIndex, int sampleIndex) noexcept
{
    // Only sample indices 0 to 98 and instrument indices below a million get an id, and the bound
    // keeps instrument x 100 within int. For example, instrument 2 and sample 5 give 2 x 100 + 5 +
    // 101 = 306.
    if (instrumentIndex < 0 || instrumentIndex >= 1000000
        || !juce::isPositiveAndBelow (sampleIndex, samplesPerInstrument))
        return -1;
    return instrumentIndex * 100 + sampleIndex + 101;
}

bool VornDroneSource::decodeSampleItemId (int itemId, int& instrumentIndex, int& sampleIndex) noexcept
{
    // Ids below 101 are never produced, so they decode to nothing.
    if (itemId < 101)
        return false;
    // Reverses the encoding: 306 gives instrument 306 / 100 - 1 = 2 and sample 306 - 200 - 101 =
    // 5, while 200 gives instrument 1 and sample -1, which is refused.
    instrumentIndex = itemId / 100 - 1;
    sampleIndex = itemId - 100 * instrumentIndex - 101;
    return juce::isPositiveAndBelow (sampleIndex, samplesPerInstrument);
}

//==============================================================================
void VornDroneSource::publishNote (int drone, bool quiet)
{
    drones[static_cast<size_t> (drone)].note.setValue (getPlayedNote (drone), quiet);
}

void VornDroneSource::refreshDrone (int drone)
{
    // A drone the voice lacks, or an index outside 0 to 2, publishes nothing.
    auto* note = getNote (0, drone);
    if (note == nullptr || !juce::isPositiveAndBelow (drone, numDrones))
        return;

    auto& d = drones[static_cast<size_t> (drone)];
    d.pan.setValueQuantised (note->getPan(), true);
    d.gain.setValueQuantised (note->getGain(), true);
    d.detune.setValueQuantised (note->getTransposition(), true);
    publishNote (drone, true);
    d.on.setValue (note->isActiveAtStart(), true);
    // A sample without an item (index 99 or above) selects id -1.
    d.sample.selectId (sampleItemId (note->getInstrumentIndex(), note->getSampleIndex()), true);
    refreshDroneTuning (drone);
}

void VornDroneSource::refreshDroneTuning (int drone)
{
    if (getNote (0, drone) == nullptr || !juce::isPositiveAndBelow (drone, numDrones))
        return;

    auto& tuning = drones[static_cast<size_t> (drone)].tuning;
    const double base = getBaseFrequency (drone);
    // The range follows the drone's base frequency and is set before the value. For example, a
    // base of 220 Hz gives 198 to 242 Hz in steps of 0.01.
    tuning.setRange (0.9 * base, 1.1 * base, 0.01);
    tuning.setValue (getNaturalFrequency (drone), true);
}

void VornDroneSource::setTransposition (int semitones)
{
    // The base class moves the notes first, which changes each drone's MIDI note and base
    // frequency, so both are republished.
    VornVoiceSource::setTransposition (semitones);
    for (int i = 0; i < numDrones; ++i)
        if (getNote (0, i) != nullptr)
        {
            publishNote (i, true);
            refreshDroneTuning (i);
        }
}

bool VornDroneSource::addInstrument (const juce::String& fileName, const LibraryEntry* library)
{
    if (!VornVoiceSource::addInstrument (fileName, library))
        return false;

    // The new instrument is the last one. Each of its samples that has an id becomes an item of
    // all three lists, and each list's version is bumped once at the end.
    const int k = getNumInstruments() - 1;
    for (int j = 0; j < getSampleCount (k); ++j)
        if (const int id = sampleItemId (k, j); id > 0)
            for (auto& d : drones)
                d.sample.addItem (id, getInstrumentName (k) + " : " + getSampleName (k, j));
    for (auto& d : drones)
        d.sample.bumpListVersion();
    return true;
}

void VornDroneSource::updateParameters()
{
    for (int i = 0; i < numDrones; ++i)
        refreshDrone (i);
}

void VornDroneSource::loadSpareVoice (const juce::XmlElement& voiceElement)
{
    VornVoiceSource::loadSpareVoice (voiceElement);
    // Lists each spare note's MIDI number and natural frequency under a heading.
    printLine ("Bourdon : ");
    for (int k = 0; k < getNumSpareNotes(); ++k)
        printLine (juce::String::formatted ("Drone %d, MIDI note %d, frequency %lf", k, numberOf (*getSpareNote (k)),
                                            naturalFrequencyOf (*getSpareNote (k))));
}

//==============================================================================
void VornDroneSource::parameterChanged (VornParameter* parameter)
{
    for (int i = 0; i < numDrones; ++i)
    {
        auto& d = drones[static_cast<size_t> (i)];
        // A parameter that belongs to no drone goes through the whole loop and changes nothing.
        if (parameter != &d.pan && parameter != &d.on && parameter != &d.detune && parameter != &d.tuning
            && parameter != &d.gain && parameter != &d.note && parameter != &d.sample)
            continue;

        // A drone the loaded voice lacks has nothing to apply the change to.
        if (getNote (0, i) == nullptr)
            return;
        applyChange (i, parameter);
        // Only an applied change marks the preset modified, and the set is not quiet.
        presetModified.setValue (true, false);
        return;
    }
}

void VornDroneSource::applyChange (int drone, VornParameter* parameter)
{
    auto& d = drones[static_cast<size_t> (drone)];
    auto& note = *getNote (0, drone);

    // Switching a drone stores whether it sounds at start, and also starts or stops it at once.
    if (parameter == &d.on)
    {
        note.setActiveAtStart (d.on.getValue());
        if (d.on.getValue())
            startNote (drone, 0);
        else
            stopNote (drone, 0);
    }
    else if (parameter == &d.pan)
    {
        note.setPan (static_cast<float> (d.pan.getValue()));
    }
    else if (parameter == &d.gain)
    {
        note.setGain (static_cast<float> (d.gain.getValue()));
    }
    else if (parameter == &d.tuning)
    {
        setNaturalFrequency (drone, d.tuning.getValue());
    }
    else if (parameter == &d.detune)
    {
        // The detune is cut to whole semitones. The note's MIDI number and its tuning range move
        // with it, so both are republished.
        setNoteTransposition (drone, static_cast<int> (d.detune.getValue()));
        publishNote (drone, false);
        refreshDroneTuning (drone);
    }
    else if (parameter == &d.sample)
    {
        // An id that does not decode leaves the sample as it was; refreshDrone then republishes
        // the whole drone, so the list shows the sample in use.
        int instrument = -1, sample = -1;
        if (decodeSampleItemId (d.sample.getSelectedId(), instrument, sample))
            setNoteSample (drone, instrument, sample);
        refreshDrone (drone);
    }
}

void VornDroneSource::copyChordFromChanterSpare (const VornChanterSource& chanter)
{
    const auto* chanterFundamentalNote = chanter.getSpareNote (chanter.getSpareFundamentalIndex());
    if (chanterFundamentalNote == nullptr)
        return;

    // a is the MIDI number of the chanter fundamental in the spare preset.
    const int a = numberOf (*chanterFundamentalNote);
    const double chanterHz = naturalFrequencyOf (*chanterFundamentalNote);
    for (int i = 0; i < numDrones; ++i)
    {
        const auto* spare = getSpareNote (i);
        if (spare == nullptr || getNote (0, i) == nullptr)
            continue;

        // The owner calls retune the drone note.
        auto& d = drones[static_cast<size_t> (i)];
        // The detune grows by the gap between the target note and the current one. For example,
        // with a spare chanter fundamental of 69 and a spare drone of 57, FONDAMENTAL at 67 and
        // the drone now at 50, the target is 67 - 12 = 55 and the detune grows by 5.
        d.detune.setValueQuantised (
            d.detune.getValue() + (chanterFundamental.getValue() + (numberOf (*spare) - a) - d.note.getValue()), false);
        // The tuning is set after the detune, whose change republishes the tuning, so this value
        // is the one kept. It is FOND_TUNING over the pitch factor, times the spare
        // drone-to-chanter ratio; for example, 440 / 1 x 0.5 = 220. The guards keep both divisors
        // above zero.
        if (chanterHz > 0.0 && getPitchFactor() > 0.0)
            d.tuning.setValueQuantised (
                fundamentalTuning.getValue() / getPitchFactor() * (naturalFrequencyOf (*spare) / chanterHz), false);
    }
}
