// Build-time host program: synthesises the two sound libraries stored in the
// program (the valve "plop" and the metronome click) and zips each with its
// instrument description. usage: cornavox-archive-builder OUTPUT_FOLDER

#include "engine/LibraryWriter.h"
#include "platform/SafeFileWriter.h"
#include "platform/SystemText.h"

#include <cmath>
#include <iostream>

namespace
{
constexpr double twoPi = 6.283185307179586;

/** One instrument description with a single sample. */
std::unique_ptr<juce::XmlElement> describe (const char* instrument, const char* sample, const char* file,
                                            const char* gain)
{
    auto root = std::make_unique<juce::XmlElement> ("VORN_INSTRUMENT");
    root->setAttribute ("NAME", instrument);
    auto* s = root->createNewChildElement ("SAMPLE");
    const std::pair<const char*, const char*> fields[] = { { "NAME", sample }, { "FILE", file }, { "NOTE", "1" },
                                                           { "FREQ", "400" },  { "PITCH", "1" }, { "GAIN", gain } };
    for (auto& [tag, text] : fields)
        s->createNewChildElement (tag)->addTextElement (text);
    return root;
}

/** The bag valve closing: a low thud falling in pitch, the flap's short tick and
    a puff of air, dying away over most of the 0.72 s. */
juce::AudioBuffer<float> synthesiseValve (double rate, int length)
{
    juce::AudioBuffer<float> out (1, length);
    juce::Random random (1957);
    double phase = 0.0, lowPassed = 0.0, previous = 0.0;
    const double onset = 0.008;

    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate - onset;
        double v = 0.0;
        if (t >= 0.0)
        {
            const double attack = std::min (1.0, t / 0.0025);
            phase += twoPi * (85.0 + 140.0 * std::exp (-t / 0.03)) / rate;
            const double thud = std::sin (phase) * attack * std::exp (-t / 0.045);
            const double tick = std::sin (twoPi * 1150.0 * t) * std::exp (-t / 0.004) * 0.35;

            // Air: white noise through a gentle low-pass, then a first difference
            // to take away the rumble.
            const double noise = random.nextDouble() * 2.0 - 1.0;
            lowPassed += 0.18 * (noise - lowPassed);
            const double air = (lowPassed - previous) * 2.2 * attack * std::exp (-t / 0.09);
            previous = lowPassed;

            v = 0.9 * thud + tick + air;
        }
        out.setSample (0, i, static_cast<float> (v));
    }

    out.applyGain (0.12f / juce::jmax (1.0e-6f, out.getMagnitude (0, length)));
    return out;
}

/** A wood-block click: three decaying partials over a short noise strike. */
juce::AudioBuffer<float> synthesiseClick (double rate, int length)
{
    juce::AudioBuffer<float> out (1, length);
    juce::Random random (1066);
    const std::pair<double, double> partials[] = { { 1740.0, 0.012 }, { 2630.0, 0.006 }, { 4190.0, 0.003 } };

    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        double v = 0.0;
        double weight = 1.0;
        for (auto& [frequency, decay] : partials)
        {
            v += weight * std::sin (twoPi * frequency * t) * std::exp (-t / decay);
            weight *= 0.6;
        }
        v += (random.nextDouble() * 2.0 - 1.0) * std::exp (-t / 0.0008) * 0.5;

        // The last 10 ms fade to silence, so the click ends on zero.
        const double tail = (length - 1 - i) / (0.01 * rate);
        out.setSample (0, i, static_cast<float> (v * std::min (1.0, tail)));
    }

    out.applyGain (0.8f / juce::jmax (1.0e-6f, out.getMagnitude (0, length)));
    return out;
}

bool write (const juce::File& file, const LibraryWriter& library)
{
    auto result = library.writeArchive (file);
    if (result.failed())
        std::cerr << "cornavox-archive-builder: " << result.getMessage().inEnglish() << std::endl;
    return result.wasOk();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: cornavox-archive-builder OUTPUT_FOLDER" << std::endl;
        return 2;
    }

    juce::StringArray arguments;
    juce::File folder;
    auto taken = SystemText::arguments (argc, argv, arguments);
    if (taken.wasOk())
        taken = SystemText::fromWorkingDirectory (arguments[0], folder);
    if (taken.failed())
    {
        std::cerr << "cornavox-archive-builder: " << taken.getMessage().inEnglish() << std::endl;
        return 1;
    }

    LibraryWriter valve;
    valve.addXml ("vorn.fx", *describe ("EFFET_VORN", "plop", "valve.wav", "5"));
    valve.addAudio ("valve.wav", synthesiseValve (88200.0, 63151), 88200.0, { 32 });

    LibraryWriter metronome;
    metronome.addXml ("metronome.fx", *describe ("METRONOME", "click", "metronome.wav", "1"));
    metronome.addAudio ("metronome.wav", synthesiseClick (44100.0, 3528), 44100.0, { 16 });

    bool ok
        = write (folder.getChildFile ("valve.zip"), valve) && write (folder.getChildFile ("metronome.zip"), metronome);
    return ok ? 0 : 1;
}
