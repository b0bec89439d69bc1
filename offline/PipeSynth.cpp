#include "offline/PipeSynth.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
/** What makes one kind of pipe sound as it does. */
struct Voicing
{
    double shutFraction; // of each period the reed stays shut
    double onsetSeconds; // from silence to the full tone
    double radiationHz; // below this the open end radiates weakly...
    float radiationGain; // ...by this much
    double resonanceHz, resonanceQ; // the reed and bore's resonance
    float resonanceGain;
    double lossHz; // wall losses darken the sound above this
    double breathHz, breathQ; // the band of the breath noise...
    float breathLevel; // ...and its RMS, relative to the tone's
};

// The chanter's reed shuts for a twentieth of the period: the harmonics stay
// near equal in strength up to the tenth, and the pulse spectrum's first notch
// (the twentieth harmonic, 8.3 kHz on the low G) lies above the losses' corner.
// The resonance around 2 kHz, 9 dB up, gives the nasal edge.
constexpr Voicing chanterVoicing {
    0.05,   0.03, // shut fraction, onset
    700.0,  0.6f, // radiation
    2000.0, 0.8,  2.8f, // resonance
    8000.0, // losses
    2500.0, 0.7,  0.04f // breath, 28 dB under the tone
};

// The drone's reed is shut a touch under half the period: a square wave with a
// trace of even harmonics, as a real reed's uneven swing leaves. Its sharp
// edges make the buzz; the losses set in lower than on the chanter.
constexpr Voicing droneVoicing {
    0.48,   0.07, // shut fraction, onset
    250.0,  0.6f, // radiation
    1300.0, 0.7,  1.8f, // resonance
    4200.0, // losses
    1500.0, 0.7,  0.01f // breath, 40 dB under the tone
};

constexpr double highestHarmonicHz = 16000.0;

/** The reed's pulse train, summed from its harmonics. A pulse of width d
    periods has harmonic n of amplitude 2 sin (pi n d) / (pi n) and phase
    -pi n d; harmonic n grows in as envelope^(1 + (n - 1) / 4), so the upper
    ones take longer to arrive, as when a reed starts to beat. */
std::vector<float> pulseTrain (const Voicing& voicing, double frequency, int length, double rate)
{
    const double pi = juce::MathConstants<double>::pi;
    const int harmonics = juce::jmax (1, static_cast<int> (std::min (highestHarmonicHz, 0.45 * rate) / frequency));
    const int onset = juce::jmax (1, juce::roundToInt (voicing.onsetSeconds * rate));

    // One rotating phasor per harmonic: exact in double over a few seconds.
    std::vector<double> amplitude (static_cast<size_t> (harmonics)), re (amplitude.size()), im (amplitude.size()),
        stepRe (amplitude.size()), stepIm (amplitude.size()), exponent (amplitude.size());
    for (size_t i = 0; i < amplitude.size(); ++i)
    {
        const double n = static_cast<double> (i + 1);
        amplitude[i] = 2.0 * std::sin (pi * n * voicing.shutFraction) / (pi * n);
        re[i] = std::cos (-pi * n * voicing.shutFraction);
        im[i] = std::sin (-pi * n * voicing.shutFraction);
        stepRe[i] = std::cos (2.0 * pi * n * frequency / rate);
        stepIm[i] = std::sin (2.0 * pi * n * frequency / rate);
        exponent[i] = std::min (4.0, 1.0 + (n - 1.0) / 4.0);
    }

    std::vector<float> out (static_cast<size_t> (length));
    for (int t = 0; t < length; ++t)
    {
        const double envelope = t < onset ? 0.5 - 0.5 * std::cos (pi * t / onset) : 1.0;
        double sum = 0.0;
        for (size_t i = 0; i < amplitude.size(); ++i)
        {
            const double gain = t < onset ? std::pow (envelope, exponent[i]) : 1.0;
            sum += amplitude[i] * gain * re[i];
            const double r = re[i] * stepRe[i] - im[i] * stepIm[i];
            im[i] = re[i] * stepIm[i] + im[i] * stepRe[i];
            re[i] = r;
        }
        out[static_cast<size_t> (t)] = static_cast<float> (sum);
    }
    return out;
}

/** Breath noise: seeded white noise in the breath band, louder while the reed
    is open, growing in with the onset. */
std::vector<float> breath (const Voicing& voicing, double frequency, int length, double rate, juce::int64 seed)
{
    juce::Random random (seed);
    const int onset = juce::jmax (1, juce::roundToInt (voicing.onsetSeconds * rate));
    std::vector<float> out (static_cast<size_t> (length));
    for (int t = 0; t < length; ++t)
    {
        const double cycle = std::fmod (t * frequency / rate, 1.0);
        const float open = cycle >= voicing.shutFraction ? 1.0f : 0.3f;
        const float envelope = t < onset ? static_cast<float> (t) / static_cast<float> (onset) : 1.0f;
        out[static_cast<size_t> (t)] = (2.0f * random.nextFloat() - 1.0f) * open * envelope;
    }
    juce::IIRFilter band;
    band.setCoefficients (juce::IIRCoefficients::makeBandPass (rate, voicing.breathHz, voicing.breathQ));
    band.processSamples (out.data(), length);
    return out;
}

float rms (const std::vector<float>& x, int from)
{
    double sum = 0.0;
    for (size_t i = static_cast<size_t> (from); i < x.size(); ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return x.size() > static_cast<size_t> (from)
        ? static_cast<float> (std::sqrt (sum / static_cast<double> (x.size() - static_cast<size_t> (from))))
        : 0.0f;
}
} // namespace

juce::AudioBuffer<float> PipeSynth::render (Pipe pipe, double frequency, double seconds, double sampleRate,
                                            juce::int64 seed)
{
    const auto& voicing = pipe == Pipe::chanter ? chanterVoicing : droneVoicing;
    const int length = juce::jmax (0, juce::roundToInt (seconds * sampleRate));
    juce::AudioBuffer<float> result (1, length);
    result.clear();
    if (length == 0 || frequency <= 0.0 || frequency >= 0.45 * sampleRate)
        return result;

    auto tone = pulseTrain (voicing, frequency, length, sampleRate);
    juce::IIRFilter radiation, resonance, loss;
    radiation.setCoefficients (
        juce::IIRCoefficients::makeLowShelf (sampleRate, voicing.radiationHz, 0.7, voicing.radiationGain));
    resonance.setCoefficients (juce::IIRCoefficients::makePeakFilter (sampleRate, voicing.resonanceHz,
                                                                      voicing.resonanceQ, voicing.resonanceGain));
    loss.setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, voicing.lossHz, 0.6));
    for (auto* filter : { &radiation, &resonance, &loss })
        filter->processSamples (tone.data(), length);

    // Levels are measured past the onset, where the note is steady.
    const int steady = juce::jmin (length - 1, juce::roundToInt ((voicing.onsetSeconds + 0.1) * sampleRate));
    auto noise = breath (voicing, frequency, length, sampleRate, seed);
    const float toneRms = rms (tone, steady), noiseRms = rms (noise, steady);
    const float noiseGain = noiseRms > 0.0f ? voicing.breathLevel * toneRms / noiseRms : 0.0f;

    auto* out = result.getWritePointer (0);
    for (int t = 0; t < length; ++t)
        out[t] = tone[static_cast<size_t> (t)] + noiseGain * noise[static_cast<size_t> (t)];
    const float level = result.getRMSLevel (0, steady, length - steady);
    if (level > 0.0f)
        result.applyGain (steadyRms / level);
    return result;
}
