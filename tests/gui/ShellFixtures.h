#pragma once

#include "GuiFixtures.h"
#include "TestAudioDevice.h"
#include "app/MidiPorts.h"
#include "app/VornAudioDeviceManager.h"
#include "core/SoundFixtures.h"
#include "engine/VornSource.h"
#include "params/ApplicationModel.h"
#include "platform/Alerts.h"
#include "screens/VnMainFrame.h"
#include "support/TestSupport.h"

#include <functional>

#include <map>
#include <memory>
#include <set>

namespace cornavox::test
{
/** MIDI ports made up by a test: what they list, which inputs are enabled
    and which callbacks each input holds. Shared with the manager's ports. */
struct FakeMidiSystem
{
    juce::Array<juce::MidiDeviceInfo> inputs, outputs;
    std::set<juce::String> enabled;
    std::multimap<juce::String, juce::MidiInputCallback*> callbacks;

    void addInput (const juce::String& name) { inputs.add ({ name, "id-" + name }); }
    int callbacksOf (const juce::String& name, juce::MidiInputCallback* callback) const;

    /** Ports of this system, for VornAudioDeviceManager::Options::makeMidiPorts. */
    std::unique_ptr<MidiPorts> makePorts();
};

/** The main frame on the engine of the test library, drawn by the
    look-and-feel. */
struct FrameRig : GuiEngine
{
    /** beforeFrame runs once the engine exists, before the frame is made.
        The frame starts as after a first run whose news were read (NEED_INIT
        false, HINT_NUMBER 5): no first-run page covers it unless beforeFrame
        says otherwise. prepareLibrary may change the test library before the
        engine reads it. */
    explicit FrameRig (const std::function<void()>& beforeFrame = {},
                       const std::function<void (const juce::File& library)>& prepareLibrary = {});
    ~FrameRig();

    /** A header child of the frame by name; throws when there is none. */
    juce::Component& child (const char* name) const;

    template <typename Parameter> Parameter& parameter (const char* key) const
    {
        return engine->getParameters().requireParameter<Parameter> (key);
    }

    std::unique_ptr<VnMainFrame> frame;
};

/** Device manager options with one test device type of these devices and
    the MIDI ports of midi (none when nullptr). */
VornAudioDeviceManager::Options testDevices (std::vector<TestDeviceSpec> devices, FakeMidiSystem* midi = nullptr);

/** The open test device of the manager, or nullptr. */
TestAudioDevice* openTestDevice();
} // namespace cornavox::test
