#pragma once

#include "engine/VornVoiceSource.h"

#include <juce_events/juce_events.h>

#include <atomic>

class LibraryEntry;
class VornBoolParameter;
class VornDoubleParameter;
class VornParameterManager;
class VornSource;
class VornStringEnumParameter;

/** The metronome: a click voice (the "click" sample of the stored
    "metronome.fx" instrument, METRONOME) that the engine renders after the
    recording tap while METRONOME_ON is set (and until the fade of a click
    that switching it off stopped is over) and adds to the output at VOLUME,
    so the click is heard but never recorded.

    It clicks at METRONOME_TEMPO (beats per minute) with the bar of
    METRONOME_MEASURE: 1 "click" (a click every other half beat), 2 "2:4",
    3 "3:4", 4 "4:4", 5 "6:8". The first tick of a bar sounds at
    METRONOME_VOLUME, the other even ticks of a 6:8 bar at half of it, every
    other tick at a fifth. METRONOME_BEAT shows the position: the index of the
    next tick after each tick, 0 when switched on, 16 (dark) when off or on the
    silent half beat of "click", where it is 1 on each click.

    The tempo follows the tune player's PLAYER_TEMPO through METRONOME_SYNC
    (2 "X 1", 3 "X 2", 4 "X 1/2"): METRONOME_TEMPO = ratio x PLAYER_TEMPO, and
    setting either sets the other. Volume, tempo, sync and measure are
    preferences (the METRONOME element), never preset content.

    Ticks are scheduled from the previous tick's time, so the tempo does not
    drift with the block size. A tick sounds at the start of the block in which
    it falls; when a block spans more than one tick, the first sounds and the
    others are counted silently, so the bar keeps its place.
*/
class Metronome : public VornVoiceSource, private juce::ChangeListener
{
public:
    /** CT: the metronome library is the engine's stored library entry (no
        click without it); the engine (which must outlive it) saves the
        preferences it changes. */
    Metronome (VornParameterManager& manager, const LibraryEntry* metronomeLibrary, VornSource& engine);
    ~Metronome() override;

    /** RT: clears numSamples from startSample, advances the clock by numSamples and ticks
        when a tick is due, then adds the sounding click from startSample. */
    void renderBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    /** RT: numSamples pass unheard (the blocks of a preset load): the clock
        advances and the ticks due are counted without a click, so the bar
        keeps its place in time. */
    void keepTime (int numSamples) noexcept;

    /** CT: appends the METRONOME element (volume, tempo, sync, mesure) to the preferences. */
    void saveToXml (juce::XmlElement& preferences) const;

    /** CT: restores volume, sync, tempo (and so PLAYER_TEMPO) and measure from
        the METRONOME child of the preferences; missing values take the
        defaults 1, "X 1", 60 and "click", values that are not numbers change nothing. */
    void loadFromXml (const juce::XmlElement& preferences);

    /** The gain factor of tick index in a bar of ticksPerBar ticks of beat unit
        4 or 8: 1 for the first, 0.5 for the other even ticks of unit 8, 0.2 else. */
    static float accentOf (int tickIndex, int ticksPerBar, int beatUnit) noexcept;

    /** ANY: the sync ratio (1, 2 or 0.5), ticks per bar, beat unit (4 or 8) and
        the index of the next tick. */
    double getTempoRatio() const noexcept { return tempoRatio.load(); }
    int getTicksPerBar() const noexcept { return ticksPerBar.load(); }
    int getBeatUnit() const noexcept { return beatUnit.load(); }
    int getTickIndex() const noexcept { return tickIndex.load(); }

    /** On the setter's thread (the audio thread for MIDI controllers). */
    void parameterChanged (VornParameter* parameter) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void advance (int numSamples, bool mayClick) noexcept;
    bool tick (bool mayClick) noexcept;
    void applySync();
    void applyTempo();
    void applyMeasure();
    void followPlayerTempo();

    VornSource& engine;
    VornBoolParameter& on;
    VornDoubleParameter &volume, &tempo, &beat, &playerTempo;
    VornStringEnumParameter &sync, &measure;

    std::atomic<double> clock { 0.0 }, nextTick { -1.0 }, tempoRatio { 1.0 };
    std::atomic<int> ticksPerBar { 4 }, beatUnit { 4 }, tickIndex { 0 };
};
