#pragma once

#include "effects/EchoLine.h"
#include "effects/TapTempo.h"
#include "effects/VornLineEffect.h"

/** The echo of the chanter: adds copies of the chanter delayed by DELAY_TIME
    seconds or by a fraction of a beat at DELAY_TEMPO, at DELAY_MIX percent,
    each echo fed back at the same level while DELAY_FEEDBACK is set. The time
    or the tempo can be tapped in. Element "DELAY"; named preset "Solo".
*/
class VornDelay : public VornLineEffect<EchoLine>
{
public:
    /** CT */
    explicit VornDelay (VornParameterManager& manager);

    /** RT: adds the echo in place while DELAY_ON is set. */
    void process (float* left, float* right, int count) noexcept override;

    /** OFF: reallocates the 5 s line for the rate, cleared. */
    void prepare (double sampleRate) override;

    void parameterChanged (VornParameter* parameter) override;
    void loadFromXml (const juce::XmlElement& element, int presetVersion) override;
    void saveToXml (juce::XmlElement& parent) const override;
    void resetToDefaults() override;

    /** CT: one tap of the tap-tempo button. From the second tap of a series on,
        the mean interval becomes DELAY_TIME (sync "_no") or the tempo 60 / mean
        becomes DELAY_TEMPO (any other sync), set with the owner told. A tap
        before the clock has moved (two in one block, or no device running)
        is ignored. */
    void tapTempo();

    /** RT: called by the engine at the start of every block with its length in
        seconds; a series ends after 2 s without a tap. */
    void advanceTapClock (double seconds) noexcept { taps.advance (seconds); }

    /** The delay in whole samples now in use. */
    int getDelaySamples() const noexcept { return line.getDelaySamples(); }

private:
    void updateDelayTime();
    void updateControlVisibility();
    void applyPreset();

    VornBoolParameter& feedback;
    VornDoubleParameter& time;
    VornDoubleParameter& tempo;
    VornDoubleParameter& mix;
    VornStringEnumParameter& list;
    VornStringEnumParameter& sync;

    TapTempo taps;
};
