/*
 * Reads an instrument description from its library and checks its reference note and each sample.
 * It keeps the playable samples, and keeps each refused element together with its position. It
 * then sets how far each sound file is decoded. save rebuilds the document, puts each refused
 * element back after the number of kept samples that preceded it, and writes the result through
 * the library.
 */
#include "engine/Instrument.h"

#include "engine/EngineLimits.h"
#include "engine/LibraryEntry.h"
#include "engine/LibraryWriter.h"
#include "platform/Alerts.h"
#include "platform/XmlFiles.h"

#include "OwnMessageBuilders.h"

#include <limits>
#include <map>

Instrument::Instrument (const juce::String& file, const LibraryEntry* lib)
    : fileName (file)
    , library (lib)
{
    // Without a library the instrument stays empty, and save refuses to write it.
    if (library == nullptr)
        return;

    juce::String text;
    // A read failure sets readError, which also stops save from writing over the file.
    if (auto read = library->readText (fileName, text, EngineLimits::maximumDescriptionBytes); read.failed())
    {
        readError = read.getMessage();
        return;
    }

    // On failure the parser leaves its reason in readError, which is then wrapped with the file
    // name.
    auto root = XmlFiles::parseTolerant (text, readError);
    if (root == nullptr)
    {
        readError = Messages::fileProblem (fileName, readError);
        return;
    }

    // Voices and the MIDI mapper add transpositions and offsets to the reference
    // note: one that is not a MIDI note refuses the whole description.
    const auto reference = XmlFiles::readIntAttribute (*root, "Bb3", defaultReferenceNote);
    if (!reference.has_value() || *reference < EngineLimits::lowestNote || *reference > EngineLimits::highestNote)
    {
        readError = Messages::fileProblem (
            getFullPath(), Messages::attributeNotMidiNote ("Bb3", root->getStringAttribute ("Bb3").substring (0, 40)));
        Alerts::showWarning (Messages::instrumentRefusedTitle(), readError);
        return;
    }

    name = root->getStringAttribute ("NAME", "DEFAULT");
    referenceNote = *reference;

    for (auto* child : root->getChildIterator())
    {
        // Every child element is taken as a sample, whatever its tag.
        auto settings = InstrumentSample::Settings::fromXml (*child);
        auto sample
            = std::make_unique<InstrumentSample> (settings, library, "\"" + name + "\" (" + getFullPath() + ")");

        // The checks run in order and the first reason found wins; probe runs only after the
        // values and the file name have passed.
        auto reason = settings.checkValues();
        if (reason.isEmpty() && !LibraryEntry::isSafeName (settings.file))
            reason = Messages::sampleFileOutsideLibrary (settings.file);
        if (reason.isEmpty())
            reason = sample->probe();

        if (reason.isEmpty())
            samples.push_back (std::move (sample));
        else
        {
            refusals.push_back (Messages::sampleNamed (settings.name, reason));
            // samples.size() is the number of kept samples before this one. Example: for file
            // order A, X refused, B, X records 1.
            refused.push_back ({ samples.size(), std::make_unique<juce::XmlElement> (*child) });
        }
    }

    if (!refusals.empty())
        Alerts::showWarning (Messages::samplesRefusedTitle(),
                             Messages::samplesRefused (getFullPath(), Alerts::lines (refusals)));

    // Samples that name one file share one decoded copy of it: the first of
    // them to load decodes as far as the furthest one reaches (END 0 reaches
    // the end of the file).
    std::map<juce::String, int> furthest;
    for (auto& sample : samples)
    {
        auto& reach = furthest[sample->getFile()];
        const int end = sample->getEnd();
        // Example: END 1000 reaches 1002. The sum is taken in 64 bits and clamped, so an END near
        // the int limit cannot overflow.
        const auto through = end == 0 ? std::numeric_limits<int>::max()
                                      : juce::jmin<int64_t> (int64_t (end) + 2, std::numeric_limits<int>::max());
        // A new map entry starts at 0, so the first sample's reach always replaces it.
        reach = juce::jmax (reach, static_cast<int> (through));
    }
    for (auto& sample : samples)
        sample->setDecodeExtent (furthest[sample->getFile()]);
}

Instrument::~Instrument() = default;

InstrumentSample* Instrument::getSample (int index) const noexcept
{
    // An index out of range gives nullptr rather than failing.
    return juce::isPositiveAndBelow (index, getNumSamples()) ? samples[static_cast<size_t> (index)].get() : nullptr;
}

int Instrument::indexOfSample (const juce::String& sampleName) const
{
    for (int i = 0; i < getNumSamples(); ++i)
        if (samples[static_cast<size_t> (i)]->getName() == sampleName)
            return i;
    return -1;
}

juce::String Instrument::getSampleName (int index) const
{
    auto* sample = getSample (index);
    return sample != nullptr ? sample->getName() : juce::String();
}

juce::String Instrument::getFullPath() const
{
    // Without a library the path is "/" followed by the file name.
    return (library != nullptr ? library->getPath() : juce::String()) + "/" + fileName;
}

std::unique_ptr<juce::XmlElement> Instrument::createDocument (const juce::String& instrumentName, int reference,
                                                              const std::vector<InstrumentSample::Settings>& settings)
{
    auto root = std::make_unique<juce::XmlElement> ("VORN_INSTRUMENT");
    root->setAttribute ("NAME", instrumentName);
    root->setAttribute ("Bb3", reference);
    for (auto& s : settings)
        s.writeTo (*root);
    return root;
}

Status Instrument::save() const
{
    if (library == nullptr)
        return Status::fail (Messages::instrumentWithoutLibrary());
    if (!readError.isEmpty())
        return Status::fail (Messages::instrumentNotWrittenOver (readError));

    auto document = createDocument (name, referenceNote, {});
    auto nextRefused = refused.begin();
    // Runs one past the last sample, so refused elements that come after every kept sample are
    // written too; e.g. acceptedBefore 2 with two kept samples is added at i == 2.
    for (size_t i = 0; i <= samples.size(); ++i)
    {
        for (; nextRefused != refused.end() && nextRefused->acceptedBefore == i; ++nextRefused)
            document->addChildElement (new juce::XmlElement (*nextRefused->element));
        if (i < samples.size())
            samples[i]->saveToXml (*document);
    }

    return library->writeFile (fileName, LibraryWriter::xmlDocumentBytes (*document, 60));
}
