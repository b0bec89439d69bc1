#pragma once

#include "SoundFixtures.h"
#include "engine/LibraryCollection.h"
#include "params/ApplicationModel.h"
#include "params/VornParameterManager.h"
#include "support/TestSupport.h"

#include <memory>
#include <vector>

namespace cornavox::test
{
/** The application-wide model and the engine's parameter manager, built as the
    engine builds them, over a clean configuration. */
struct EngineParameters
{
    EngineParameters();
    ~EngineParameters();

    template <typename ParameterType> ParameterType& get (const char* key) const
    {
        return manager->requireParameter<ParameterType> (key);
    }

    std::unique_ptr<ApplicationModel> model;
    std::unique_ptr<VornParameterManager> manager;
};

/** The library of cornavox-offline make-test-library, generated into a scratch
    folder: "TestChanter.CHT" (notes 68 to 82), "TestDrones.DRO" (Tenor 58,
    Bass 46) and the preset "Test Pipes" with a chanter and a drones VOICE. */
struct TestLibrary
{
    TestLibrary();

    /** The chanter's (true) or the drones' (false) VOICE element of "Test Pipes". */
    const juce::XmlElement& voice (bool chanter) const;

    ScratchFolder scratch;
    std::unique_ptr<LibraryCollection> collection;
    LibraryEntry* pipes = nullptr;
    std::unique_ptr<juce::XmlElement> presets;
};

/** A NOTE element for a sample of an instrument. */
std::unique_ptr<juce::XmlElement> noteElement (const juce::String& instrument, const juce::String& sample,
                                               bool activeAtStart = false);

/** A VOICE element holding copies of the notes. */
std::unique_ptr<juce::XmlElement> voiceElement (bool chanter, bool mono, int fundamental,
                                                const std::vector<const juce::XmlElement*>& notes);
} // namespace cornavox::test
