/*
 * Connects the delay parameters to the echo line: every change that can alter the delay recomputes
 * it from either DELAY_TIME or DELAY_TEMPO and the sync item, and list or sync changes also switch
 * which controls show. Selecting "Solo" writes fixed values over the custom ones; the XML form
 * stores every value, while loading reads time, tempo, feedback and sync only for the custom item.
 */
#include "effects/VornDelay.h"

namespace
{
constexpr int soloItem = 1;
constexpr int syncNone = 1;

/** Beats per delay for the sync items "1/1", "1/2", "1/4" and "1/8" (ids 2 to 5). */
double beatsOfSync (int id)
{
    // Id 2 gives 1 beat, 3 gives 0.5, 4 gives 0.25 and 5 gives 0.125.
    return 1.0 / (1 << (id - 2));
}
} // namespace

VornDelay::VornDelay (VornParameterManager& engineManager)
    : VornLineEffect (engineManager, "DELAY_ON")
    , feedback (claim<VornBoolParameter> ("DELAY_FEEDBACK"))
    , time (claim<VornDoubleParameter> ("DELAY_TIME"))
    , tempo (claim<VornDoubleParameter> ("DELAY_TEMPO"))
    , mix (claim<VornDoubleParameter> ("DELAY_MIX"))
    , list (claim<VornStringEnumParameter> ("DELAY_LIST"))
    , sync (claim<VornStringEnumParameter> ("DELAY_SYNC_LIST"))
{
    describeElement ("DELAY", { { "MIX", &mix }, { "TIME", &time }, { "TEMPO", &tempo } },
                     { { "TYPE", &list }, { "SYNC", &sync } });
    fillPresetList (list, { "Solo" });

    // Label i belongs to id i + 1, so syncNone (id 1) is "_no".
    const char* const syncLabels[] = { "_no", "1/1", "1/2", "1/4", "1/8" };
    for (int id = 1; id <= 5; ++id)
        sync.addItem (id, syncLabels[id - 1]);
    sync.selectId (syncNone, true);
    sync.bumpListVersion();

    // Only one of time and tempo shows from the start, not from the first change of a list.
    updateControlVisibility();
    updateDelayTime();
}

void VornDelay::prepare (double sampleRate)
{
    VornLineEffect::prepare (sampleRate);
    updateDelayTime();
}

void VornDelay::process (float* left, float* right, int count) noexcept
{
    if (startBlock())
        line.process (left, right, count, (float)(mix.getValue() / 100.0), feedback.getValue());
}

void VornDelay::updateDelayTime()
{
    const int id = sync.getSelectedId();
    // An id outside 1 .. 5 leaves the delay at 1 s. At tempo 120 with id 4: 60 / 120 × 0.25 =
    // 0.125 s.
    double seconds = 1.0;
    if (id == syncNone)
        seconds = time.getValue();
    else if (id >= 2 && id <= 5)
        seconds = 60.0 / tempo.getValue() * beatsOfSync (id);
    line.setDelaySeconds (seconds);
}

void VornDelay::updateControlVisibility()
{
    // Named presets hide the feedback, sync, time and tempo controls; only the custom item shows
    // them, with time or tempo chosen by the sync item.
    if (list.getSelectedId() == customItem)
    {
        const bool byTime = sync.getSelectedId() == syncNone;
        setHidden ({ &feedback, &sync }, false);
        time.setHidden (!byTime);
        tempo.setHidden (byTime);
    }
    else
        setHidden ({ &feedback, &sync, &time, &tempo }, true);
}

void VornDelay::applyPreset()
{
    if (list.getSelectedId() != soloItem)
        return;
    feedback.setValue (true, true);
    setQuantised (time, 0.395, true);
    setQuantised (tempo, 88.0, false);
    setQuantised (mix, 46.2, true);
    sync.selectId (syncNone, true);
}

void VornDelay::parameterChanged (VornParameter* parameter)
{
    if (parameter == &time || parameter == &tempo)
        updateDelayTime();
    else if (parameter == &on)
    {
        // Only switching on calls requestClear; switching off does nothing more here.
        if (on.getValue())
            requestClear();
    }
    else if (parameter == &sync)
    {
        updateControlVisibility();
        updateDelayTime();
    }
    else if (parameter == &list)
    {
        updateControlVisibility();
        applyPreset();
        updateDelayTime();
    }
    markPresetModified();
}

void VornDelay::resetToDefaults()
{
    on.setValue (false, true);
    restoreDefault (mix);
    restoreDefault (time);
    feedback.setValue (true, true);
    sync.selectId (syncNone, false);
    restoreDefault (tempo);
    // The time was restored quietly: the line follows it even when the sync
    // item did not change (and so did not recompute the delay).
    updateDelayTime();
}

void VornDelay::loadFromXml (const juce::XmlElement& element, int)
{
    if (!isOwnElement (element))
        return;

    readFlag (element, "ACTIVE", on, false);
    // A missing TYPE selects the custom item; the preset is applied before MIX is read, so the
    // stored mix wins over Solo's 46.2.
    readSelection (element, "TYPE", customItem, false);
    applyPreset();
    readQuantised (element, "MIX");
    // For Solo the stored time, tempo, feedback and sync are ignored and the preset's values stay.
    if (list.getSelectedId() == customItem)
    {
        readQuantised (element, "TIME");
        readQuantised (element, "TEMPO");
        readFlag (element, "FEEDBACK", feedback, true);
        readSelection (element, "SYNC", syncNone, false);
    }
    // Visibility and delay are recomputed once all values are in, whichever reads notified on
    // their own.
    updateControlVisibility();
    updateDelayTime();
    requestClear();
}

void VornDelay::saveToXml (juce::XmlElement& parent) const
{
    auto& element = createOwnElement (parent);
    writeFlag (element, "ACTIVE", on.getValue());
    writeNumber (element, "MIX", mix.getValue());
    writeNumber (element, "TIME", time.getValue());
    writeFlag (element, "FEEDBACK", feedback.getValue());
    element.setAttribute ("TYPE", list.getSelectedId());
    element.setAttribute ("SYNC", sync.getSelectedId());
    writeNumber (element, "TEMPO", tempo.getValue());
}

void VornDelay::tapTempo()
{
    const auto mean = taps.tap();
    if (!mean)
        return;
    // A mean of 0.5 s sets DELAY_TIME to 0.5 with sync "_no", or DELAY_TEMPO to 120 otherwise.
    if (sync.getSelectedId() == syncNone)
        setQuantised (time, *mean, false);
    else
        setQuantised (tempo, 60.0 / *mean, false);
}
