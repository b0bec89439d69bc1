/*
 * Metronome voice playing a one-shot click on a tempo grid, with accents by measure. advance adds
 * block time to the clock, and tick steps nextTick by one period and writes the bar position to
 * METRONOME_BEAT. The tick clicks only when allowed, and keepTime advances without clicking. The
 * sync ratio ties METRONOME_TEMPO to PLAYER_TEMPO in both directions: applyTempo writes the player
 * tempo and followPlayerTempo, driven by its change broadcasts, writes the metronome tempo back.
 * Volume, tempo and sync are saved in the engine's preferences; the measure is not.
 */
#include "effects/Metronome.h"

#include "base/NumberText.h"
#include "engine/VornSource.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "platform/XmlFiles.h"

namespace
{
constexpr int clickNote = 1; // the sample's NOTE, at transposition 0
// Written to METRONOME_BEAT on a half-tick of the click measure and when the metronome is switched
// off.
constexpr double dark = 16.0;

struct Measure
{
    int id;
    const char* label;
    int ticksPerBar, beatUnit;
};
// The click measure has two ticks per bar, and tick steps it by half a period, so only every other
// half-tick clicks.
constexpr Measure measures[] = {
    { 1, "click", 2, 4 }, { 2, "2:4", 2, 4 }, { 3, "3:4", 3, 4 }, { 4, "4:4", 4, 4 }, { 5, "6:8", 6, 8 },
};
constexpr int clickMeasure = 1;
constexpr int startMeasure = 4;

struct Sync
{
    int id;
    const char* label;
    double ratio;
};
// Sync ids start at 2, and loadFromXml raises any lower stored id to startSync.
constexpr Sync syncs[] = { { 2, "X 1", 1.0 }, { 3, "X 2", 2.0 }, { 4, "X 1/2", 0.5 } };
constexpr int startSync = 2;

/** No block holds more ticks than this, whatever its length and the tempo. */
constexpr int maximumTicksPerBlock = 1000;
} // namespace

Metronome::Metronome (VornParameterManager& manager, const LibraryEntry* metronomeLibrary, VornSource& owningEngine)
    : VornVoiceSource (false, 1)
    , engine (owningEngine)
    , on (manager.requireParameter<VornBoolParameter> ("METRONOME_ON"))
    , volume (manager.requireParameter<VornDoubleParameter> ("METRONOME_VOLUME"))
    , tempo (manager.requireParameter<VornDoubleParameter> ("METRONOME_TEMPO"))
    , beat (manager.requireParameter<VornDoubleParameter> ("METRONOME_BEAT"))
    , playerTempo (manager.requireParameter<VornDoubleParameter> ("PLAYER_TEMPO"))
    , sync (manager.requireParameter<VornStringEnumParameter> ("METRONOME_SYNC"))
    , measure (manager.requireParameter<VornStringEnumParameter> ("METRONOME_MEASURE"))
{
    setMono (false);
    for (VornParameter* p : std::initializer_list<VornParameter*> { &on, &volume, &tempo, &beat, &sync, &measure })
        p->setOwner (this);
    // PLAYER_TEMPO is only listened to, not owned, so its changes reach changeListenerCallback.
    playerTempo.addChangeListener (this);

    // The lists are rebuilt from the tables and their versions bumped before a default is
    // selected.
    sync.clearItems();
    for (auto& s : syncs)
        sync.addItem (s.id, s.label);
    sync.bumpListVersion();
    sync.selectId (startSync, true);

    measure.clearItems();
    for (auto& m : measures)
        measure.addItem (m.id, m.label);
    measure.bumpListVersion();
    measure.selectId (startMeasure, true);

    addOneShotNote ("metronome.fx", metronomeLibrary, "METRONOME", "click");
}

Metronome::~Metronome()
{
    playerTempo.removeChangeListener (this);
    for (VornParameter* p : std::initializer_list<VornParameter*> { &on, &volume, &tempo, &beat, &sync, &measure })
        if (p->getOwner() == this)
            p->setOwner (nullptr);
}

float Metronome::accentOf (int index, int barTicks, int unit) noexcept
{
    if (index == 0)
        return 1.0f;
    // Only in 6:8 do the even ticks 2 and 4 get the middle accent; the bar's first tick gets 1,
    // and every other tick gets 0.2.
    if (unit == 8 && index % 2 == 0 && index < barTicks)
        return 0.5f;
    return 0.2f;
}

//==============================================================================
void Metronome::renderBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    buffer.clear (startSample, numSamples);
    advance (numSamples, true);
    renderPolyphonic (buffer, startSample, numSamples, 0);
}

void Metronome::keepTime (int numSamples) noexcept
{
    advance (numSamples, false);
}

void Metronome::advance (int numSamples, bool mayClick) noexcept
{
    const double rate = getSampleRate();
    if (!on.getValue() || rate <= 0.0)
        return;

    // The clock only grows while on; switching on or off resets it and nextTick to zero.
    const double now = clock.load() + static_cast<float> (numSamples) / static_cast<float> (rate);
    clock.store (now);

    // The first due tick may click; the others of a long block only keep the bar's place.
    bool clicked = !mayClick;
    for (int ticks = 0; now >= nextTick.load() && ticks < maximumTicksPerBlock; ++ticks)
        clicked = tick (!clicked) || clicked;
}

bool Metronome::tick (bool mayClick) noexcept
{
    // At 120 BPM the period is 0.5 s, and the floor at the parameter's minimum keeps a zero tempo
    // from dividing by zero.
    const double period = 60.0 / juce::jmax (tempo.getMinimum(), tempo.getValue());
    const int index = tickIndex.load();
    bool clicked = false;

    if (measure.getSelectedId() == clickMeasure)
    {
        nextTick.store (nextTick.load() + period / 2.0);
        if (index == 0)
        {
            if (mayClick)
            {
                if (auto* click = getNote (0, 0))
                    click->setGain (static_cast<float> (volume.getValue()));
                noteOn (clickNote, 0);
                clicked = true;
            }
            beat.setValueQuantised (1.0, true);
        }
        else
        {
            beat.setValueQuantised (dark, true);
        }
        // ticksPerBar is 2 here, so the index alternates between clicking 0 and the dark 1.
        tickIndex.store ((index + 1) % juce::jmax (1, ticksPerBar.load()));
        return clicked;
    }

    nextTick.store (nextTick.load() + period);
    if (mayClick)
    {
        if (auto* click = getNote (0, 0))
            click->setGain (static_cast<float> (volume.getValue())
                            * accentOf (index, ticksPerBar.load(), beatUnit.load()));
        noteOn (clickNote, 0);
        clicked = true;
    }
    // METRONOME_BEAT takes the index of the following tick, so it is 0 after the bar's last tick;
    // the floor of 1 keeps the modulo defined.
    const int next = (index + 1) % juce::jmax (1, ticksPerBar.load());
    tickIndex.store (next);
    beat.setValueQuantised (next, true);
    return clicked;
}

//==============================================================================
void Metronome::parameterChanged (VornParameter* parameter)
{
    if (parameter == &volume)
    {
        if (auto* click = getNote (0, 0))
            click->setGain (static_cast<float> (volume.getValue()));
        // Volume, tempo and sync changes are written to the preferences; measure changes are not.
        engine.savePreferences();
    }
    else if (parameter == &on)
    {
        clock.store (0.0);
        // nextTick at zero makes the first tick due on the next advance.
        nextTick.store (0.0);
        if (on.getValue())
        {
            tickIndex.store (0);
            beat.setValueQuantised (0.0, true);
        }
        else
        {
            beat.setValueQuantised (dark, true);
            stopAllNotes();
        }
    }
    else if (parameter == &tempo)
    {
        applyTempo();
        engine.savePreferences();
    }
    else if (parameter == &sync)
    {
        applySync();
        engine.savePreferences();
    }
    else if (parameter == &measure)
    {
        applyMeasure();
    }
}

void Metronome::applyTempo()
{
    // With sync "X 2" and a tempo of 120, PLAYER_TEMPO becomes 60; a ratio that is not positive
    // leaves it alone.
    if (const double ratio = tempoRatio.load(); ratio > 0.0)
        playerTempo.setValueQuantised (tempo.getValue() / ratio, false);
}

void Metronome::applySync()
{
    const int id = sync.getSelectedId();
    // An id found in no entry leaves the ratio as it was.
    for (auto& s : syncs)
        if (s.id == id)
            tempoRatio.store (s.ratio);
    followPlayerTempo();
}

void Metronome::applyMeasure()
{
    const int id = measure.getSelectedId();
    // An unknown id, such as the -1 loadFromXml can pass, leaves the bar length and beat unit as
    // they were.
    for (auto& m : measures)
    {
        if (m.id == id)
        {
            ticksPerBar.store (m.ticksPerBar);
            beatUnit.store (m.beatUnit);
        }
    }
}

void Metronome::followPlayerTempo()
{
    if (const double ratio = tempoRatio.load(); ratio > 0.0)
        tempo.setValueQuantised (ratio * playerTempo.getValue(), true);
}

void Metronome::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &playerTempo)
        followPlayerTempo();
}

//==============================================================================
void Metronome::saveToXml (juce::XmlElement& preferences) const
{
    auto* element = preferences.createNewChildElement ("METRONOME");
    // Volume and tempo are written with up to 20 significant digits.
    element->setAttribute ("volume", NumberText::general (volume.getValue(), 20));
    element->setAttribute ("tempo", NumberText::general (tempo.getValue(), 20));
    element->setAttribute ("sync", sync.getSelectedId());
    // The measure is saved here, although a change to it alone does not save the preferences.
    element->setAttribute ("mesure", measure.getSelectedId());
}

void Metronome::loadFromXml (const juce::XmlElement& preferences)
{
    const auto* element = XmlFiles::findChildIgnoringCase (preferences, "METRONOME");
    if (element == nullptr)
        return;

    // Each value is applied even when it is the one in force, so tempo and
    // sync always come back together: PLAYER_TEMPO = tempo / ratio.
    if (const auto v = XmlFiles::readNumberAttribute (*element, "volume", 1.0))
    {
        volume.setValueQuantised (*v, true);
        parameterChanged (&volume);
    }

    // Sync is applied before tempo, so tempo's parameterChanged divides by the restored ratio.
    if (const auto id = XmlFiles::readIntAttribute (*element, "sync", startSync))
    {
        sync.selectId (*id >= startSync ? *id : startSync, true);
        parameterChanged (&sync);
    }

    if (const auto t = XmlFiles::readNumberAttribute (*element, "tempo", 60.0))
    {
        tempo.setValueQuantised (*t, true);
        parameterChanged (&tempo);
    }

    // The measure id is read as a number, so the cast to int below runs only on values within
    // range.
    if (const auto m = XmlFiles::readNumberAttribute (*element, "mesure", clickMeasure))
    {
        // Far outside the ids it names none.
        measure.selectId (std::abs (*m) < 1000.0 ? static_cast<int> (*m) : -1, true);
        parameterChanged (&measure);
    }
}
