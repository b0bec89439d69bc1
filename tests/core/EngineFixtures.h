#pragma once

#include "VoiceFixtures.h"
#include "engine/VornChanterSource.h"
#include "engine/VornDroneSource.h"
#include "engine/VornSource.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornStringEnumParameter.h"
#include "params/VornStringParameter.h"

#include <functional>
#include <memory>

namespace cornavox::test
{
/** The engine as the application builds it (application-wide model with its
    companions, then VornSource) on the test library, prepared as an audio
    device would prepare it. No device runs: the test calls the blocks. */
struct EngineRig
{
    /** prepareLibrary may add files to the test library folder before the engine reads it. */
    explicit EngineRig (double sampleRate = 48000.0, int blockSize = 256,
                        const std::function<void (const juce::File& library)>& prepareLibrary = {});
    ~EngineRig();

    VornParameterManager& parameters() const { return engine->getParameters(); }
    VornBoolParameter& flag (const char* key) const { return parameters().requireParameter<VornBoolParameter> (key); }
    VornDoubleParameter& number (const char* key) const
    {
        return parameters().requireParameter<VornDoubleParameter> (key);
    }
    VornNoteParameter& note (const char* key) const { return parameters().requireParameter<VornNoteParameter> (key); }
    VornStringEnumParameter& list (const char* key) const
    {
        return parameters().requireParameter<VornStringEnumParameter> (key);
    }
    juce::String text (const char* key) const
    {
        return parameters().requireParameter<VornStringParameter> (key).getValue();
    }

    /** Delivers a message to the engine's MIDI input, as a device does. */
    void send (const juce::MidiMessage& message) const;

    /** One block into output, the messages arriving just before it. */
    void block (std::initializer_list<juce::MidiMessage> messages = {});

    /** Blocks for seconds, running the message loop between them; appends the
        output to recording when given. */
    void play (double seconds, juce::AudioBuffer<float>* recording = nullptr);

    /** Runs what waits on the message thread, without sleeping. */
    static void runMessages();

    double rate;
    int blockSize;
    TestLibrary library;
    std::unique_ptr<ApplicationModel> model;
    std::unique_ptr<VornSource> engine;
    juce::AudioBuffer<float> output;
};

/** Adds the user list "Zz Broken.PST" beside the test presets of the test
    library in library: a copy of "Test Pipes" whose drones name an
    instrument that is not installed, and a second copy with a GAIN of its
    own, "Loud". Their ids: 2001 and 2002 ("Test Pipes" is 1001, "Archive
    Pipes" 3001). */
void addBrokenPreset (const juce::File& library);

/** The frequency of a periodic stretch of audio, 0 when it has no clear period. */
double frequencyOf (const float* samples, int count, double sampleRate, double lowestHz, double highestHz);

/** RMS of channel from start for count samples. */
double rmsOf (const juce::AudioBuffer<float>& audio, int channel, int start, int count);

/** Note on and off on MIDI channel 1, the generic MIDI chanter's channel. */
juce::MidiMessage chanterNoteOn (int note, int velocity = 100);
juce::MidiMessage chanterNoteOff (int note);
} // namespace cornavox::test
