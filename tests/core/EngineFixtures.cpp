/*
 * Builds and drives the engine for tests and measures what it plays. The constructor lets a
 * callback add files to the scratch library, clears the configuration, then creates the
 * application model and the VornSource on that folder and prepares the engine. The destructor
 * undoes these steps in reverse order. Tests send MIDI with send or block; play renders whole
 * blocks, can append them to a recording, and runs posted messages between blocks. Free helpers
 * write a broken preset list, measure frequency and RMS, and build channel 1 notes.
 */
#include "EngineFixtures.h"

#include "engine/PeriodEstimator.h"
#include "support/ParameterProbes.h"

#include <cmath>
#include <stdexcept>

namespace cornavox::test
{
EngineRig::EngineRig (double sampleRate, int size, const std::function<void (const juce::File&)>& prepareLibrary)
    : rate (sampleRate)
    , blockSize (size)
{
    // This runs before the model and engine exist, so both read the files it adds.
    if (prepareLibrary)
        prepareLibrary (library.scratch.folder());
    FreshModel::clearConfiguration();
    // The model is made from the companions of the same scratch folder before the engine, and the
    // configuration is cleared first.
    model = std::make_unique<ApplicationModel> (VornSource::applicationCompanions (library.scratch.folder()));
    engine = std::make_unique<VornSource> (library.scratch.folder());
    engine->prepareToPlay (blockSize, rate);
    // The output is stereo and exactly one block long, because block renders the whole of it from
    // sample 0.
    output.setSize (2, blockSize);
}

EngineRig::~EngineRig()
{
    // Resources are released before the engine is destroyed, and the engine before the model.
    engine->releaseResources();
    engine.reset();
    model.reset();
    FreshModel::clearConfiguration();
}

void EngineRig::send (const juce::MidiMessage& message) const
{
    auto stamped = message;
    // The hi-res counter is in milliseconds, so the 0.001 factor turns it into a timestamp in
    // seconds.
    stamped.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    engine->handleIncomingMidiMessage (nullptr, stamped);
}

void EngineRig::block (std::initializer_list<juce::MidiMessage> messages)
{
    for (auto& message : messages)
        send (message);
    juce::AudioSourceChannelInfo region (&output, 0, blockSize);
    engine->getNextAudioBlock (region);
}

void EngineRig::play (double seconds, juce::AudioBuffer<float>* recording)
{
    // Only whole blocks are rendered: 0.05 s at 48000 Hz with 256-sample blocks gives 9.375, which
    // rounds to 9 blocks (about 48 ms).
    const int blocks = juce::roundToInt (seconds * rate / blockSize);
    for (int i = 0; i < blocks; ++i)
    {
        block();
        if (recording != nullptr)
        {
            const int at = recording->getNumSamples();
            // Passing true keeps the samples already recorded while the buffer grows by one block.
            recording->setSize (2, at + blockSize, true);
            for (int c = 0; c < 2; ++c)
                recording->copyFrom (c, at, output, c, 0, blockSize);
        }
        // Work posted during a block is done before the next block starts.
        runMessages();
    }
}

void EngineRig::runMessages()
{
    deliverPostedMessages();
}

void addBrokenPreset (const juce::File& library)
{
    auto folder = library.getChildFile ("TestPipes");
    auto list = juce::parseXML (folder.getChildFile ("TestPresets.PST"));
    // parseXML gives null when the file is missing or cannot be parsed.
    if (list == nullptr)
        throw std::runtime_error ("no test presets in " + library.getFullPathName().toStdString());
    auto good = std::make_unique<juce::XmlElement> (*list->getChildByName ("PRESET"));

    // The copy is taken before good is renamed and given a gain, so Broken keeps the original
    // attributes.
    auto broken = std::make_unique<juce::XmlElement> (*good);
    broken->setAttribute ("NAME", "Broken");
    // Only voices that are not chanters are changed, and every child note in them gets the
    // instrument name.
    for (auto* voice : broken->getChildWithTagNameIterator ("VOICE"))
        if (!voice->getBoolAttribute ("ISCHANTER"))
            for (auto* note : voice->getChildIterator())
                note->setAttribute ("INSTRUMENT", "Missing Drones");

    good->setAttribute ("NAME", "Loud");
    good->setAttribute ("GAIN", 2.0);

    juce::XmlElement root ("VORN_PRESET_LIST");
    root.setAttribute ("NAME", "Zz Broken");
    // Broken is added before Loud, so that is their order in the written list.
    root.addChildElement (broken.release());
    root.addChildElement (good.release());
    if (!root.writeTo (folder.getChildFile ("Zz Broken.PST")))
        throw std::runtime_error ("cannot write the list Zz Broken");
}

double frequencyOf (const float* samples, int count, double sampleRate, double lowestHz, double highestHz)
{
    // The Hz bounds become period bounds in samples. At 48000 Hz, 100 to 1000 Hz searches 48 to
    // 480 samples.
    const double period = PeriodEstimator::estimate (samples, count, sampleRate / highestHz, sampleRate / lowestHz);
    // A period of 0 or less means none was found and gives 0. A period of 109.09 samples at 48000
    // Hz gives 440 Hz.
    return period > 0.0 ? sampleRate / period : 0.0;
}

double rmsOf (const juce::AudioBuffer<float>& audio, int channel, int start, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double v = audio.getSample (channel, start + i);
        sum += v * v;
    }
    // An empty range gives 0 instead of dividing by zero.
    return count > 0 ? std::sqrt (sum / count) : 0.0;
}

juce::MidiMessage chanterNoteOn (int note, int velocity)
{
    return juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (velocity));
}

juce::MidiMessage chanterNoteOff (int note)
{
    return juce::MidiMessage::noteOff (1, note);
}
} // namespace cornavox::test
