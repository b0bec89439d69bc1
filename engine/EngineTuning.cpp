/*
 * Keeps the one tuning factor that both voices multiply their pitch by. The factor comes from a
 * preset's value or, under OVERRIDE, from the A frequency entered by the user. setTuningFactor is
 * the only path that stores it: it swaps in the A-derived factor when OVERRIDE holds and the
 * change is not the user's, retunes both voices, and republishes FOND_TUNING and LA3_FREQUENCY.
 * The parameter reactions and applyPreset all go through it, and applyPreset sets and applies TONE
 * before any factor.
 */
#include "engine/EngineTuning.h"

#include "engine/EngineHandles.h"
#include "engine/VornChanterSource.h"
#include "engine/VornDroneSource.h"
#include "midi/MidiMapper.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteParameter.h"

#include <cmath>

namespace
{
// Factors closer than this count as equal, so setting the same factor again does not retune the
// voices.
constexpr double tolerance = 0.000001;

// Rejects zero, negatives, NaN and infinities; a fundamental of 0 stands for no chanter.
bool isUsable (double value) noexcept
{
    return std::isfinite (value) && value > 0.0;
}

/** The voice takes the factor as its pitch factor unless it already has it. */
void retune (VornVoiceSource& voice, double x)
{
    // A voice already at x keeps its pitch and is not updated again.
    if (std::abs (voice.getPitchFactor() - x) > tolerance)
    {
        voice.setPitchFactor (x);
        voice.updatePitch();
    }
}
} // namespace

EngineTuning::EngineTuning (EngineHandles& h, VornChanterSource& chanterVoice, VornDroneSource& droneVoice,
                            MidiMapper& midiMapper, std::function<void()> save)
    : handles (h)
    , chanter (chanterVoice)
    , drones (droneVoice)
    , mapper (midiMapper)
    , savePreferences (std::move (save))
{
}

double EngineTuning::getAOffset() const noexcept
{
    // Example: with FONDAMENTAL 70, the ratio is 2^(-1/12) ≈ 0.944, so the A lies a semitone below
    // the fundamental.
    return std::pow (2.0, (69 - handles.fondamental.getValue()) / 12.0);
}

double EngineTuning::getFundamentalFrequency() const
{
    return chanter.getFundamentalFrequency();
}

double EngineTuning::getFundamentalFrequencyAt (int semitones) const
{
    // Example: at transposition 2, asking for semitones 0 multiplies by 2^(-2/12) ≈ 0.891.
    return getFundamentalFrequency() * std::pow (2.0, (semitones - chanter.getTransposition()) / 12.0);
}

void EngineTuning::setTuningFactor (double x, bool userChange)
{
    const double fundamental = getFundamentalFrequency();
    const bool known = isUsable (fundamental);

    // The factor is LA3 / (fundamental × A offset), e.g. 440 / (466.16 × 0.944) ≈ 1.0. With no
    // usable fundamental the current factor is kept.
    if (handles.override_.getValue() && !userChange)
        x = known ? handles.la3Frequency.getValue() / (fundamental * getAOffset()) : getFactor();
    if (!isUsable (x))
        x = getFactor();

    // Only a real change is stored and retunes, but the values are published below in any case, so
    // they follow a new fundamental.
    if (std::abs (x - getFactor()) > tolerance)
    {
        factor.store (x);
        retune (chanter, x);
        retune (drones, x);
    }

    if (known)
        publish (x);

    // Under OVERRIDE the A belongs to the preferences rather than the preset, so the preset is
    // left unmodified.
    if (userChange && !handles.override_.getValue())
        handles.presetModified.setValue (true, false);
}

void EngineTuning::publish (double x)
{
    const double fundamental = getFundamentalFrequency();
    handles.fondTuning.setValueQuantised (fundamental * x, true);
    handles.la3Frequency.setValueQuantised (getAOffset() * fundamental * getFactor(), true);
}

void EngineTuning::retuneToA3()
{
    const double fundamental = getFundamentalFrequency();
    if (!isUsable (fundamental))
        return;

    // The A is entered with two decimals: single precision keeps what it means.
    const auto x = static_cast<float> (handles.la3Frequency.getValue() / (getAOffset() * fundamental));
    // Passed as a user change, so the OVERRIDE branch does not replace this factor again.
    setTuningFactor (x, true);
}

//==============================================================================
void EngineTuning::la440Changed()
{
    if (handles.la440.getValue())
    {
        handles.override_.setValue (true, true);
        // Retuned even when the A already reads 440, so the factor always matches it.
        handles.la3Frequency.setValueQuantised (440.0, true);
        la3FrequencyChanged(); // saves the preferences
        return;
    }

    // OVERRIDE is dropped first so that setTuningFactor keeps 1.0 instead of deriving the factor
    // from the A.
    handles.override_.setValue (false, true);
    setTuningFactor (1.0, false);
    savePreferences();
}

void EngineTuning::overrideChanged()
{
    if (!handles.override_.getValue())
        handles.presetModified.setValue (true, false);
}

void EngineTuning::la3FrequencyChanged()
{
    if (!handles.override_.getValue())
        handles.presetModified.setValue (true, false);
    // LA440 reads on whenever the A lies within 0.001 Hz of 440, so an A typed as 440.00 turns it
    // on.
    handles.la440.setValue (std::abs (handles.la3Frequency.getValue() - 440.0) <= 0.001, true);
    retuneToA3();
    savePreferences();
}

void EngineTuning::toneChanged()
{
    applyTransposition();
    // Setting the current factor again republishes FOND_TUNING and LA3_FREQUENCY for the
    // transposed fundamental.
    setTuningFactor (getFactor(), true);
    handles.presetModified.setValue (true, false);
}

void EngineTuning::temperedChanged()
{
    chanter.setTempered (handles.tempered.getValue());
    chanter.updatePitch();
    savePreferences();
}

//==============================================================================
void EngineTuning::applyTransposition()
{
    // TONE goes through float and is truncated toward zero to whole semitones.
    const auto semitones = static_cast<int> (static_cast<float> (handles.tone.getValue()));
    chanter.setTransposition (semitones);
    drones.setTransposition (semitones);
    // The MIDI chanter mapping is rebuilt so incoming notes follow the new transposition.
    mapper.refreshChanterNoteMap();
}

void EngineTuning::applyPreset (int transposition, double presetFactor)
{
    handles.tone.setValueQuantised (transposition, true);
    applyTransposition();
    // With the current factor this only republishes under the new transposition or, under
    // OVERRIDE, takes the A-derived factor; the next call applies the preset's own factor.
    setTuningFactor (getFactor(), false);
    setTuningFactor (presetFactor, false);
    handles.la440.setValue (std::abs (handles.la3Frequency.getValue() - 440.0) <= 0.001, true);
}
