#pragma once

#include "engine/InstrumentSample.h"

#include <memory>
#include <vector>

class LibraryEntry;

/** An instrument description (".CHT", ".DRO" or ".FX", root VORN_INSTRUMENT)
    read from a library, with its samples in file order.

    A description whose "Bb3" is not a MIDI note (0 to 127) is refused whole,
    with a warning, and never written over. A sample whose values cannot play
    (see InstrumentSample::Settings::checkValues; START at or past the file's
    length, a FILE that is empty, rooted or climbs out with "..", a sound file
    whose header claims more than the file holds) is refused with a warning
    naming it and why; the instrument loads without it. A missing sound file is not refused here: its
    sample stays silent and the library reports the file when the audio loads.
*/
class Instrument
{
public:
    /** The reference note of an instrument whose file gives none: B-flat 3. */
    static constexpr int defaultReferenceNote = 70;

    /** CT: reads fileName from library (not owned, must outlive the instrument).
        A missing or unparsable file gives an empty NAME and no samples. */
    Instrument (const juce::String& fileName, const LibraryEntry* library);
    ~Instrument();

    /** NAME, by which voices and notes refer to the instrument. */
    const juce::String& getName() const noexcept { return name; }

    /** The MIDI note of the instrument's B-flat 3 ("Bb3", default 70). */
    int getReferenceNote() const noexcept { return referenceNote; }

    int getNumSamples() const noexcept { return static_cast<int> (samples.size()); }
    InstrumentSample* getSample (int index) const noexcept;

    /** Index of the first sample whose NAME equals name exactly, or -1. */
    int indexOfSample (const juce::String& sampleName) const;

    /** NAME of a sample, empty for an index out of range. */
    juce::String getSampleName (int index) const;

    const juce::String& getFileName() const noexcept { return fileName; }
    const LibraryEntry* getLibrary() const noexcept { return library; }

    /** The library's path + "/" + the file name. */
    juce::String getFullPath() const;

    /** Why the description could not be read (missing, too large, not UTF-8
        text, not a document the reader takes); empty when it was read. */
    const Message& getReadError() const noexcept { return readError; }

    /** What was refused while reading, one line per sample. */
    const std::vector<Message>& getRefusals() const noexcept { return refusals; }

    /** CT: writes the description back under its file name, replacing the old file
        only once the new one is complete; refused samples are written back as they
        were read (the elements unchanged), in their places. Archives cannot be written to, and a
        description that could not be read is never written over. */
    Status save() const;

    /** The description document for the given values, as saved. */
    static std::unique_ptr<juce::XmlElement> createDocument (const juce::String& name, int referenceNote,
                                                             const std::vector<InstrumentSample::Settings>& samples);

private:
    juce::String name, fileName;
    int referenceNote = defaultReferenceNote;
    std::vector<std::unique_ptr<InstrumentSample>> samples;
    const LibraryEntry* library = nullptr;
    std::vector<Message> refusals;
    Message readError;

    struct Refused
    {
        size_t acceptedBefore; ///< how many kept samples came before it in the file
        std::unique_ptr<juce::XmlElement> element; ///< as read, written back unchanged
    };
    std::vector<Refused> refused;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Instrument)
};
