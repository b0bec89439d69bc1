#pragma once

#include <atomic>
#include <functional>

struct EngineHandles;
class MidiMapper;
class VornChanterSource;
class VornDroneSource;

/** Tuning and transposition of the whole instrument.

    One number, the tuning factor, multiplies every chanter and drone frequency;
    presets store it as GLOBALPITCH. With OVERRIDE the factor instead follows
    LA3_FREQUENCY, the frequency of the chanter's A (the note a semitone below
    the fundamental FONDAMENTAL counts as MIDI note 69), kept in the preferences
    across presets. TONE transposes the chanter, the drones and the MIDI chanter
    mapping together by whole semitones.

    The fundamental frequency is the natural frequency of the chanter's
    fundamental note. While there is none (no chanter loaded, or a frequency
    that is not a positive number) the factor cannot be derived from an A and
    stays as it is, and FOND_TUNING and LA3_FREQUENCY are left alone.
*/
class EngineTuning
{
public:
    /** CT: savePreferences is the engine's (it defers itself off the message thread). */
    EngineTuning (EngineHandles& handles, VornChanterSource& chanter, VornDroneSource& drones, MidiMapper& mapper,
                  std::function<void()> savePreferences);

    /** ANY: the tuning factor, 1.0 at start. */
    double getFactor() const noexcept { return factor.load(); }

    /** ANY: sets the tuning factor: with OVERRIDE and no user change the factor
        that gives LA3_FREQUENCY replaces x. The voices take it, FOND_TUNING and
        LA3_FREQUENCY are republished quietly, and a user change without
        OVERRIDE marks the preset modified. A factor that is not a positive
        number keeps the current one. */
    void setTuningFactor (double x, bool userChange);

    /** ANY: the factor that gives the A of LA3_FREQUENCY, as a user change. */
    void retuneToA3();

    /** ANY: the ratio from the fundamental to the A: 2^((69 - FONDAMENTAL) / 12). */
    double getAOffset() const noexcept;

    /** ANY: the natural frequency of the chanter's fundamental, 0 when none. */
    double getFundamentalFrequency() const;

    /** ANY: the natural frequency the chanter's fundamental has once the
        transposition (TONE, semitones) is in force; 0 when there is none. */
    double getFundamentalFrequencyAt (int semitones) const;

    //==============================================================================
    // The engine's reactions to its tuning parameters (owner calls)

    /** ANY: LA440 switched: on sets OVERRIDE and the A to 440 Hz, off returns to
        the samples' own pitch (factor 1.0). */
    void la440Changed();

    /** ANY: OVERRIDE switched off marks the preset modified. */
    void overrideChanged();

    /** ANY: a new A: LA440 follows, and the factor is derived from it. */
    void la3FrequencyChanged();

    /** CT: TONE changed: transposes, republishes FOND_TUNING and
        LA3_FREQUENCY, and marks the preset modified. */
    void toneChanged();

    /** ANY: TEMPERED switched: the chanter plays its tempered or natural scale. */
    void temperedChanged();

    //==============================================================================
    /** CT: a preset's tuning: TONE := transposition (quietly) and applied, then
        its factor (or, with OVERRIDE, the A's). Marks nothing modified. */
    void applyPreset (int transposition, double presetFactor);

    /** CT: TONE in force applied to the chanter, the drones and the MIDI chanter mapping. */
    void applyTransposition();

private:
    void publish (double x);

    EngineHandles& handles;
    VornChanterSource& chanter;
    VornDroneSource& drones;
    MidiMapper& mapper;
    std::function<void()> savePreferences;
    std::atomic<double> factor { 1.0 };
};
