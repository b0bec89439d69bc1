#pragma once

#include "engine/VornVoiceSource.h"

#include <array>

class VornBoolParameter;
class VornChanterSource;
class VornDoubleParameter;
class VornNoteParameter;
class VornParameterManager;
class VornStringEnumParameter;

/** The drones: a polyphonic voice with one channel whose first three notes are
    the three drones. Drone n (1 to 3) is note n - 1, switched, panned, weighted,
    detuned, tuned and given a sample through its own parameters "DRONE_ON_<n>",
    "DRONE_PAN_<n>", "DRONE_GAIN_<n>", "DRONE_DETUNE_<n>", "DRONE_TUNING_<n>",
    "DRONE_NOTE_<n>" (display only) and "DRONE_SAMPLE_<n>", which it owns; it
    publishes the notes' values back into them. Every change of one of them sets
    "PRESET_MODIFIED".

    "DRONE_SAMPLE_<n>" items name every sample of every drone instrument: id =
    instrument index x 100 + sample index + 101. Samples from the hundredth on of
    one instrument cannot be named this way and get no item. Changes to a drone
    the loaded voice lacks (fewer than three notes) are ignored.
*/
class VornDroneSource : public VornVoiceSource
{
public:
    static constexpr int numDrones = 3;

    /** CT: claims the drone parameters of manager (the engine's). */
    explicit VornDroneSource (VornParameterManager& manager);
    ~VornDroneSource() override;

    /** The "DRONE_SAMPLE_<n>" item id of a sample, or -1 when it has none. */
    static int sampleItemId (int instrumentIndex, int sampleIndex) noexcept;

    /** Decodes an item id into instrument and sample index; false for an id that
        names no sample in the encoding. */
    static bool decodeSampleItemId (int itemId, int& instrumentIndex, int& sampleIndex) noexcept;

    /** CT: publishes drone i's (0 to 2) values quietly, then its tuning. */
    void refreshDrone (int drone);

    /** CT: sets the range of "DRONE_TUNING_<n>" (0.9 to 1.1 times the drone's
        frequency at PITCH 1) and its value, the natural frequency, quietly. */
    void refreshDroneTuning (int drone);

    /** CT: after the chanter has taken another preset's voice and "FOND_TUNING"
        is set: each drone takes the interval and the frequency ratio to the
        chanter's fundamental that it had in that preset (from the spare notes). */
    void copyChordFromChanterSpare (const VornChanterSource& chanter);

    /** CT: also writes the spare drones to the standard output. */
    void loadSpareVoice (const juce::XmlElement& voiceElement) override;

    /** CT: also republishes every drone's MIDI note and tuning. */
    void setTransposition (int semitones) override;

    /** CT: a new instrument's samples become items of the three sample lists. */
    bool addInstrument (const juce::String& fileName, const LibraryEntry* library) override;

    /** CT: publishes the three drones. */
    void updateParameters() override;

    /** The parameter rules: edits of the drone parameters reach the notes. */
    void parameterChanged (VornParameter* parameter) override;

private:
    struct Drone
    {
        VornDoubleParameter& pan;
        VornBoolParameter& on;
        VornDoubleParameter& detune;
        VornDoubleParameter& tuning;
        VornDoubleParameter& gain;
        VornNoteParameter& note;
        VornStringEnumParameter& sample;
    };

    static Drone claim (VornParameterManager& manager, int number, VornParameterOwner& owner);
    void applyChange (int drone, VornParameter* parameter);
    void publishNote (int drone, bool quiet);

    std::array<Drone, numDrones> drones;
    VornBoolParameter& presetModified;
    VornNoteParameter& chanterFundamental;
    VornDoubleParameter& fundamentalTuning;
};
