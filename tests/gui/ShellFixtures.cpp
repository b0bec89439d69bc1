/*
 * Test doubles and rigs for the shell tests. FakeMidiPorts implements MidiPorts by reading and
 * writing a FakeMidiSystem that the test owns, so whatever the device manager enables or registers
 * lands in that system's sets and multimap, where callbacksOf counts it. testDevices puts those
 * ports and a TestAudioDeviceType of the given devices into device manager options, and
 * openTestDevice later finds the device the manager opened. FrameRig sets two global parameters,
 * runs the test's hook, and only then makes the main frame on its engine.
 */
#include "ShellFixtures.h"

#include <stdexcept>

namespace cornavox::test
{
namespace
{
class FakeMidiPorts final : public MidiPorts
{
public:
    explicit FakeMidiPorts (FakeMidiSystem& s)
        : system (s)
    {
    }

    juce::Array<juce::MidiDeviceInfo> getInputs() const override { return system.inputs; }
    juce::Array<juce::MidiDeviceInfo> getOutputs() const override { return system.outputs; }
    bool isInputEnabled (const juce::String& identifier) const override
    {
        // The identifiers form a set, so the count is only ever 0 or 1.
        return system.enabled.count (identifier) > 0;
    }

    void setInputEnabled (const juce::String& identifier, bool enabled) override
    {
        if (enabled)
            system.enabled.insert (identifier);
        else
            system.enabled.erase (identifier);
    }

    void addInputCallback (const juce::String& identifier, juce::MidiInputCallback* callback) override
    {
        // Removing first keeps a callback that is added twice held only once under the same
        // identifier.
        removeInputCallback (identifier, callback);
        // A disabled input takes no callback. Because of the removal above, adding to a disabled
        // input also drops any earlier registration of that pair.
        if (isInputEnabled (identifier))
            system.callbacks.insert ({ identifier, callback });
    }

    void removeInputCallback (const juce::String& identifier, juce::MidiInputCallback* callback) override
    {
        auto [first, last] = system.callbacks.equal_range (identifier);
        // erase returns the entry after the one removed. Only entries of this callback under this
        // identifier go; other callbacks on the same input stay.
        for (auto it = first; it != last;)
            it = it->second == callback ? system.callbacks.erase (it) : std::next (it);
    }

private:
    FakeMidiSystem& system;
};
} // namespace

int FakeMidiSystem::callbacksOf (const juce::String& name, juce::MidiInputCallback* callback) const
{
    int count = 0;
    // Identifiers are "id-" + name, as addInput makes them, so a test can count by the name it
    // listed.
    auto [first, last] = callbacks.equal_range ("id-" + name);
    for (auto it = first; it != last; ++it)
        count += it->second == callback ? 1 : 0;
    return count;
}

std::unique_ptr<MidiPorts> FakeMidiSystem::makePorts()
{
    // The ports keep a reference to this system, so the system must outlive every port made from
    // it.
    return std::make_unique<FakeMidiPorts> (*this);
}

FrameRig::FrameRig (const std::function<void()>& beforeFrame,
                    const std::function<void (const juce::File&)>& prepareLibrary)
    : GuiEngine (prepareLibrary)
{
    // A start after the first run, its news read: no first-run page covers the frame.
    VornParameterManager::requireGlobalParameter<VornBoolParameter> ("NEED_INIT").setValue (false, true);
    VornParameterManager::requireGlobalParameter<VornDoubleParameter> ("HINT_NUMBER").setValue (5.0, true);
    // The hook runs after both parameters are set, so it can override them before the frame reads
    // them.
    if (beforeFrame)
        beforeFrame();
    frame = std::make_unique<VnMainFrame> (*engine, engine->getParameters());
}

FrameRig::~FrameRig()
{
    // The frame goes first, while the engine it was built on still exists.
    frame.reset();
}

juce::Component& FrameRig::child (const char* name) const
{
    auto* found = frame->findHeaderChild (name);
    // A missing child throws logic_error naming it, which fails the test at once rather than
    // dereferencing null.
    if (found == nullptr)
        throw std::logic_error (std::string ("no header child ") + name);
    return *found;
}

VornAudioDeviceManager::Options testDevices (std::vector<TestDeviceSpec> devices, FakeMidiSystem* midi)
{
    VornAudioDeviceManager::Options options;
    // The lambda captures the specs by value, so it holds its own copy of the devices.
    options.addDeviceTypes = [devices] (juce::AudioDeviceManager& manager)
    { manager.addAudioDeviceType (std::make_unique<TestAudioDeviceType> (devices)); };
    // Without ports of the test's own, none at all, whatever the machine has.
    static FakeMidiSystem none;
    // Only the pointer is captured, so a test's FakeMidiSystem must outlive the manager that uses
    // these options.
    options.makeMidiPorts
        = [midi] (juce::AudioDeviceManager&) { return midi != nullptr ? midi->makePorts() : none.makePorts(); };
    return options;
}

TestAudioDevice* openTestDevice()
{
    auto* manager = VornAudioDeviceManager::instance();
    // Null when there is no manager, or when its current device is absent or not a
    // TestAudioDevice.
    return manager != nullptr ? dynamic_cast<TestAudioDevice*> (manager->getCurrentAudioDevice()) : nullptr;
}
} // namespace cornavox::test
