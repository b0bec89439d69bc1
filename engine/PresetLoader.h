#pragma once

#include "base/Message.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

class VornSource;

/** Preset loading and saving of the engine.

    A preset is one PRESET element holding the whole sound: general settings as
    attributes (VERSION, NAME, GLOBALPITCH, GLOBALTRANSPOSITION,
    BOURDONPRESENCE, IMAGE, GAIN, VALVEON, VALVEVOLUME, MODE) and the chanter
    VOICE, SECOND_VOICE, drone VOICE, KORVEL, effect and MIDI elements as
    children.

    Loading runs on the message thread. It first has the sound fade out (the
    block processor's silence, waited for while an audio thread renders), so
    the silence of the load is reached without a step, then publishes the
    loading mark, which makes the audio blocks output silence without touching
    anything, and waits (at most maxWaitMilliseconds) for a block already under
    way to end, so nothing the block may be reading is replaced under it.
    Between blocks, and with no device running, it does not wait. Once
    loaded, the sound fades in again.

    Requests from the screens and from MIDI program changes only write the
    pending preset id; the engine's 100 ms timer, started by the request and
    by the audio blocks that see it, loads it, the load starting the moment
    the blocks of the device have faded the sound out, however late they
    come: while the device runs its blocks go on, and only its stop says
    they will not. With no device running, nothing sounds and the first try
    loads it; when the device has begun no block since it started, the try
    after maxWaitMilliseconds without one does. Where the loading thread
    runs the blocks itself (a render), it asks for the silence, and the
    blocks ask for the load once they have faded the sound out (the next try
    loads it when no block has run since).
    Until the load starts, a program change naming the preset in force drops
    the request (the last one asked counts), and the sound fades back in if
    it had begun fading out.
*/
class PresetLoader
{
public:
    /** The longest a load waits for the audio thread to leave its block, or
        for the next block while blocks fade the sound out. */
    static constexpr int maxWaitMilliseconds = 500;

    /** CT: nothing pending, not loading. */
    explicit PresetLoader (VornSource& engine);

    /** CT: a new PRESET element of the current state. */
    std::unique_ptr<juce::XmlElement> createPresetXml() const;

    /** CT: applies a PRESET element under the loading mark; false (the rest
        skipped) when a voice load fails or the preset is refused. A number of
        the preset or of an element it holds (SECOND_VOICE, KORVEL, MIDI, the
        effects' elements and their note maps) that is not wholly a number, or
        lies outside the range of what it sets (GAIN, BOURDONPRESENCE, the
        effects' numbers and the rest their parameters' ranges; GLOBALPITCH a
        factor putting the chanter's fundamental within FOND_TUNING's range),
        refuses the preset with one "Preset refused" warning naming the
        attribute (a voice's, one "Voice refused"); nothing is clamped. Each
        is checked before anything is applied, so such a refusal changes
        nothing, but for GLOBALPITCH's range, which follows the chanter loaded. */
    bool loadPreset (const juce::XmlElement& preset);

    /** CT: loads the stored preset of id and publishes the preset parameters.
        A preset refused before anything was applied leaves the sound as it
        is; one that fails half way brings the previous stored one back.
        Nothing while a load runs. */
    void loadPresetById (int id);

    /** CT: the start's load: the stored preset of id loaded and published as
        loadPresetById does, or, when it does not load (refused, failed half
        way, or no such preset) and othersToo, the first of the library that
        does, folder by folder in the order of their ids. Each is tried once,
        so each that does not load is said once, and none brings another
        back. The id in force, or -1 when none loads: the current position
        then stays as it was (at the start, no preset is current, and
        PRESET_MODIFIED is off and disabled until one is). Nothing while a
        load runs. */
    int loadStartPreset (int id, bool othersToo);

    /** ANY: the pending preset id (-1 none). */
    void requestPreset (int id) noexcept { pending.store (id); }
    int getPendingId() const noexcept { return pending.load(); }

    /** CT: the timer's work: loads the pending preset unless a load runs, once
        the sound has faded out (waiting for the device's blocks to fade it,
        until they have or the device has stopped, a try waiting at most
        maxWaitMilliseconds for a block; or asking the blocks this thread runs
        for the silence until they have, or until none has run for
        maxWaitMilliseconds). A program change
        the blocks receive until then counts first (MidiMapper::takeProgramChange):
        one cancelling the load (cancelPendingPreset) ends the wait with no
        load. True when nothing is pending any more (the timer may stop). */
    bool loadPendingPreset();

    /** CT: the pending preset is dropped (a program change named the preset
        in force); when the sound had begun fading out for it, it fades back
        in along the fade, with no load. Nothing is pending afterwards; the
        silence of a load under way is left to the load. */
    void cancelPendingPreset();

    /** ANY: the loading mark: set while a preset loads. */
    bool isLoading() const noexcept { return loading.load(); }

    /** CT: copies the effects of the stored preset of id into the current
        sound (effects its preset lacks keep their settings) and marks the
        preset modified. Nothing for an id naming no preset, nor (with one
        "Preset refused" warning) for one whose effect numbers a load refuses. */
    void applyPresetEffects (int id);

    /** CT: gives the chanter and the drones the scale and drone chord of the
        stored preset of id on their own instruments, and its chanter mode;
        marks the preset modified. Nothing for an id naming no preset. */
    void applyPresetVoices (int id);

    /** CT: runs change under the loading mark (the blocks are silent), once the
        sound has faded out and a block already under way has ended; the
        sounding chanter note goes on afterwards, and the sound fades in.
        Nested calls run inside the outer mark. */
    void whileLoading (const std::function<void()>& change);

private:
    enum class Outcome
    {
        applied,
        refused, ///< before anything was applied
        failed ///< half way: a voice failed to load, or the factor cannot tune the chanter loaded
    };

    Outcome applyPreset (const juce::XmlElement& preset);
    /** True when every number of the preset and of the elements it holds can
        be applied as it stands; otherwise one warning says why ("Voice
        refused" for a voice, "Preset refused" naming the attribute for the rest). */
    bool acceptPreset (const juce::XmlElement& preset) const;
    /** Why the preset's GLOBALPITCH cannot tune the chanter now loaded at
        transposition, or empty when it can (or is absent). */
    Message tuningRefusal (const juce::XmlElement& preset, int transposition, double factor) const;
    /** The stored preset of id applied under the loading mark; a preset that
        fails half way brings the previous one back. */
    void applyStoredPreset (int id);
    /** The library's publication of the current preset, and PRESET_MODIFIED
        off and disabled while none is current. */
    void publishCurrentPreset();
    /** Runs change under the loading mark, the sound already faded out. */
    void underLoadingMark (const std::function<void()>& change);
    void waitForAudioBlock() const;
    /** Asks for the silence and waits while blocks on another thread fade the
        sound out, until they have, until they stop coming for
        maxWaitMilliseconds, or until stillWanted (when given) says no. True
        when the sound has faded out, or no block runs on another thread. */
    bool fadeOut (const std::function<bool()>& stillWanted = {}) const;
    void applyImage (const juce::XmlElement& preset);

    VornSource& engine;
    std::atomic<int> pending { -1 };
    std::atomic<bool> loading { false };
    uint64_t boundariesAtLastTry = 0; // AudioThreadGate's count when the timer last tried
    double blocksLastSeenAt = 0.0;    // when a try last found that blocks had run (ms, hi-res counter)
};
