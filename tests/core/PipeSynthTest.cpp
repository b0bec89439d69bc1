#include "offline/PipeSynth.h"
#include "engine/PeriodEstimator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr double synthRate = 44100.0;

double frequencyOfNote (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

/** Amplitudes of a stretch of audio at chosen frequencies: a Hann-windowed
    Fourier transform evaluated at each, so a steady sine of amplitude a reads
    a wherever it lies, and 2^14 samples keep a harmonic's leakage far below
    the noise half a harmonic away. */
struct Spectrum
{
    Spectrum (const juce::AudioBuffer<float>& audio, int from)
        : x (audio.getReadPointer (0, from))
    {
        jassert (from + size <= audio.getNumSamples());
    }

    double amplitudeAt (double hz) const
    {
        const double pi = juce::MathConstants<double>::pi;
        double re = 0.0, im = 0.0, windowSum = 0.0;
        for (int i = 0; i < size; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (2.0 * pi * i / size);
            re += w * x[i] * std::cos (2.0 * pi * hz * i / synthRate);
            im -= w * x[i] * std::sin (2.0 * pi * hz * i / synthRate);
            windowSum += w;
        }
        return 2.0 * std::sqrt (re * re + im * im) / windowSum;
    }

    static constexpr int size = 1 << 14;
    const float* x;
};

double decibels (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

/** Harmonics 1 .. count of a note at f0, and the level between them (the
    median amplitude half a harmonic away from each): the breath noise. */
struct Harmonics
{
    Harmonics (const juce::AudioBuffer<float>& audio, double f0, int count)
    {
        Spectrum spectrum (audio, juce::roundToInt (0.5 * synthRate));
        std::vector<double> between;
        for (int n = 1; n <= count; ++n)
        {
            amplitude.push_back (spectrum.amplitudeAt (n * f0));
            between.push_back (spectrum.amplitudeAt ((n + 0.5) * f0));
        }
        std::sort (between.begin(), between.end());
        floor = between[between.size() / 2];
    }

    double energy (int first, int last, int step = 1) const
    {
        double sum = 0.0;
        for (int n = first; n <= last && n <= static_cast<int> (amplitude.size()); n += step)
            sum += amplitude[static_cast<size_t> (n - 1)] * amplitude[static_cast<size_t> (n - 1)];
        return sum;
    }

    double at (int n) const { return amplitude[static_cast<size_t> (n - 1)]; }

    std::vector<double> amplitude;
    double floor = 0.0;
};

const int chanterNotes[] = { 68, 70, 72, 74, 75, 77, 79, 80, 82 };
const int droneNotes[] = { 58, 46 };
} // namespace

// A chanter: every harmonic there and the upper ones strong, most of the sound
// in the nasal region between 1 and 3 kHz, a little breath between them.
TEST (PipeSynth, ChanterIsBrightWithEveryHarmonicAndANasalResonance)
{
    for (int note : chanterNotes)
    {
        SCOPED_TRACE ("note " + std::to_string (note));
        const double f0 = frequencyOfNote (note);
        const auto audio = PipeSynth::render (PipeSynth::Pipe::chanter, f0, 1.0, synthRate, note);
        const int count = static_cast<int> (8000.0 / f0);
        const Harmonics h (audio, f0, count);
        const double strongest = *std::max_element (h.amplitude.begin(), h.amplitude.end());

        for (int n = 1; n <= 8; ++n)
        {
            EXPECT_GT (decibels (h.at (n) / strongest), -20.0) << "harmonic " << n;
            EXPECT_GT (decibels (h.at (n) / h.floor), 30.0) << "harmonic " << n << " above the breath";
        }
        EXPECT_GT (h.energy (2, 8), 4.0 * h.energy (1, 1)) << "the upper partials outweigh the fundamental";

        double nasal = 0.0;
        for (int n = 1; n <= count; ++n)
            if (n * f0 >= 1000.0 && n * f0 <= 3000.0)
                nasal += h.at (n) * h.at (n);
        EXPECT_GT (nasal, 0.5 * h.energy (1, count)) << "1 to 3 kHz";

        // Breath: heard between the harmonics, far below them.
        EXPECT_LT (decibels (h.floor / strongest), -35.0);
        EXPECT_GT (decibels (h.floor / strongest), -75.0);
    }
}

// A drone: odd harmonics well above the even ones, and buzzy, with much of its
// energy above the fundamental.
TEST (PipeSynth, DroneIsBuzzyWithOddHarmonics)
{
    for (int note : droneNotes)
    {
        SCOPED_TRACE ("note " + std::to_string (note));
        const double f0 = frequencyOfNote (note);
        const auto audio = PipeSynth::render (PipeSynth::Pipe::drone, f0, 1.0, synthRate, note);
        const Harmonics h (audio, f0, 16);

        EXPECT_GT (decibels (std::sqrt (h.energy (1, 9, 2) / h.energy (2, 10, 2))), 10.0);
        for (int n : { 1, 3, 5, 7 })
        {
            EXPECT_GT (decibels (h.at (n) / h.at (n + 1)), 3.0) << "harmonic " << n;
            if (n > 1)
                EXPECT_GT (decibels (h.at (n) / h.at (n - 1)), 3.0) << "harmonic " << n;
        }
        EXPECT_GT (h.energy (3, 15), 0.25 * h.energy (1, 15)) << "buzz";
    }
}

// Pipes hold their pitch and level: a short onset from silence, then the note
// as it is asked for, with no drift and no vibrato.
TEST (PipeSynth, PitchAndLevelAreSteadyAfterAShortOnset)
{
    struct Case
    {
        PipeSynth::Pipe pipe;
        int note;
    };
    for (auto [pipe, note] : { Case { PipeSynth::Pipe::chanter, 68 }, Case { PipeSynth::Pipe::chanter, 75 },
                               Case { PipeSynth::Pipe::chanter, 82 }, Case { PipeSynth::Pipe::drone, 58 },
                               Case { PipeSynth::Pipe::drone, 46 } })
    {
        SCOPED_TRACE ("note " + std::to_string (note));
        const double f0 = frequencyOfNote (note);
        const auto audio = PipeSynth::render (pipe, f0, 4.0, synthRate, note);
        ASSERT_EQ (audio.getNumSamples(), juce::roundToInt (4.0 * synthRate));
        EXPECT_LT (audio.getRMSLevel (0, 0, 44), 0.01f * PipeSynth::steadyRms) << "starts from silence";

        const int window = juce::roundToInt (0.05 * synthRate);
        for (int from = juce::roundToInt (0.1 * synthRate); from + window <= audio.getNumSamples(); from += window)
            EXPECT_NEAR (juce::Decibels::gainToDecibels (audio.getRMSLevel (0, from, window) / PipeSynth::steadyRms),
                         0.0, 0.5)
                << "at " << from / synthRate << " s";

        for (double at : { 0.2, 1.5, 3.5 })
        {
            const double period = PeriodEstimator::estimate (audio.getReadPointer (0, juce::roundToInt (at * synthRate)),
                                                             8192, 0.8 * synthRate / f0, 1.25 * synthRate / f0);
            EXPECT_NEAR (1200.0 * std::log2 (synthRate / period / f0), 0.0, 1.0) << "at " << at << " s";
        }
    }
}

// The library is the same on every machine: a note is its arguments' alone,
// and the seed changes only the breath, not the tone.
TEST (PipeSynth, TheSameNoteGivesTheSameSamplesAndTheSeedOnlyTheBreath)
{
    for (auto pipe : { PipeSynth::Pipe::chanter, PipeSynth::Pipe::drone })
    {
        const double f0 = frequencyOfNote (pipe == PipeSynth::Pipe::chanter ? 70 : 58);
        const auto first = PipeSynth::render (pipe, f0, 1.0, synthRate, 7);
        const auto again = PipeSynth::render (pipe, f0, 1.0, synthRate, 7);
        auto other = PipeSynth::render (pipe, f0, 1.0, synthRate, 8);
        ASSERT_EQ (first.getNumSamples(), again.getNumSamples());
        EXPECT_EQ (std::memcmp (first.getReadPointer (0), again.getReadPointer (0),
                                sizeof (float) * static_cast<size_t> (first.getNumSamples())),
                   0);

        other.addFrom (0, 0, first, 0, 0, first.getNumSamples(), -1.0f);
        const float difference = other.getRMSLevel (0, 0, other.getNumSamples());
        EXPECT_GT (difference, 0.0f);
        EXPECT_LT (difference, 0.1f * PipeSynth::steadyRms);
    }
}
