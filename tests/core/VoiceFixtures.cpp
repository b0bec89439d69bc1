/*
 * Builds the shared fixtures for voice tests. EngineParameters gives each test a fresh model and
 * parameter manager. TestLibrary makes a library with the offline command and reads its preset
 * list. The free functions build NOTE and VOICE XML elements with the attributes a preset uses.
 */
#include "VoiceFixtures.h"

#include "engine/EngineLimits.h"
#include "support/ParameterProbes.h"

#include <gtest/gtest.h>

namespace cornavox::test
{
EngineParameters::EngineParameters()
{
    // Clears the stored configuration before the model is made, so the model starts from defaults.
    FreshModel::clearConfiguration();
    model = std::make_unique<ApplicationModel>();
    manager = std::make_unique<VornParameterManager> (false);
}

EngineParameters::~EngineParameters()
{
    // Torn down in reverse order of construction, then the configuration is cleared again for the
    // next test.
    manager.reset();
    model.reset();
    FreshModel::clearConfiguration();
}

TestLibrary::TestLibrary()
{
    juce::String output;
    // Writes the library into the scratch folder. A nonzero exit fails the test and shows the
    // command's output.
    const int result = runOffline ({ "make-test-library", scratch.folder().getFullPathName() }, output);
    EXPECT_EQ (result, 0) << output;

    collection = std::make_unique<LibraryCollection> (scratch.folder());
    // The loop does not break, so the last library holding TestChanter.CHT is used. pipes points
    // into collection, which must outlive it.
    for (int i = 0; i < collection->size(); ++i)
        if ((*collection)[i].getChanterNames().contains ("TestChanter.CHT"))
            pipes = &(*collection)[i];
    if (pipes == nullptr)
        throw std::runtime_error ("the test library has no TestChanter.CHT");

    juce::String text;
    // The read is capped at EngineLimits::maximumDescriptionBytes.
    if (pipes->readText ("TestPresets.PST", text, EngineLimits::maximumDescriptionBytes).failed())
        throw std::runtime_error ("the test library has no preset list");
    presets = juce::parseXML (text);
}

const juce::XmlElement& TestLibrary::voice (bool chanter) const
{
    // Only the first PRESET is searched, and the first VOICE whose ISCHANTER matches is returned.
    auto* preset = presets->getChildByName ("PRESET");
    for (auto* child : preset->getChildWithTagNameIterator ("VOICE"))
        if (child->getBoolAttribute ("ISCHANTER") == chanter)
            return *child;
    throw std::runtime_error ("the test preset lacks a VOICE");
}

std::unique_ptr<juce::XmlElement> noteElement (const juce::String& instrument, const juce::String& sample,
                                               bool activeAtStart)
{
    auto note = std::make_unique<juce::XmlElement> ("NOTE");
    note->setAttribute ("NAME", sample);
    note->setAttribute ("INSTRUMENT", instrument);
    note->setAttribute ("SAMPLE", sample);
    // NAME and SAMPLE both carry the sample name, and the flag is written as "1" or "0".
    note->setAttribute ("ACTIVEATSTART", activeAtStart ? "1" : "0");
    return note;
}

std::unique_ptr<juce::XmlElement> voiceElement (bool chanter, bool mono, int fundamental,
                                                const std::vector<const juce::XmlElement*>& notes)
{
    auto voice = std::make_unique<juce::XmlElement> ("VOICE");
    voice->setAttribute ("ISCHANTER", chanter ? "1" : "0");
    voice->setAttribute ("MONO", mono ? "1" : "0");
    voice->setAttribute ("FONDAMENTALE", fundamental);
    for (auto* note : notes)
        voice->addChildElement (new juce::XmlElement (*note));
    return voice;
}
} // namespace cornavox::test
