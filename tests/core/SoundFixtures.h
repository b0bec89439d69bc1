#pragma once

#include "engine/Instrument.h"
#include "engine/LibraryEntry.h"
#include "engine/LibraryWriter.h"
#include "platform/Alerts.h"
#include "platform/DocumentViewer.h"

#include <memory>
#include <vector>

namespace cornavox::test
{
/** A library archive made in memory: add files, then finish() to open it. */
struct MemoryLibrary
{
    LibraryWriter writer;
    juce::MemoryBlock bytes;
    std::unique_ptr<LibraryEntry> entry;

    LibraryEntry& finish();
};

/** A tone repeating every period samples, with one clear maximum per period; peak 0.5. */
juce::AudioBuffer<float> periodicTone (int period, int length);

/** Sample i holds (i + 1) / 100000, so every value tells where it was read. */
juce::AudioBuffer<float> ramp (int length);

/** Sample settings with a name, a file and a loop; FREQ 441. */
InstrumentSample::Settings sampleSettings (const juce::String& name, const juce::String& file, int start, int end,
                                           int cross = 0);

/** Adds "Test.CHT" describing settings to library. */
void addInstrument (LibraryWriter& library, const std::vector<InstrumentSample::Settings>& settings,
                    const juce::String& fileName = "Test.CHT", const juce::String& instrumentName = "Test");

/** Writes a MIDI tune to target: a conductor track with 120 bpm and the
    metre 4/denominator (6/8 for 8), then B-flat 3, C4, D4 and E-flat 4 as
    quarter notes (480 ticks each) in a second track. Throws when it cannot. */
void writeMidiTune (const juce::File& target, int denominator);

/** Records the documents asked to be opened while it lives, instead of opening them. */
class RecordedViewer final : public DocumentViewer::Opener
{
public:
    RecordedViewer() { DocumentViewer::setOpener (this); }
    ~RecordedViewer() override { DocumentViewer::setOpener (nullptr); }

    /** Keeps the file, the last of the opener's arguments ("xdg-open", file). */
    Status launch (const juce::StringArray& arguments) override
    {
        opened.add (juce::File (arguments[arguments.size() - 1]));
        return answer;
    }

    juce::Array<juce::File> opened;
    Status answer = Status::ok(); ///< what the viewer answers
};

/** Records the warnings and questions shown while it lives, instead of
    printing them, as messages (keys and values) and as the console writes
    them, in English; questions are answered with answer (no unless set). */
class RecordedAlerts final : public Alerts::Presenter
{
public:
    RecordedAlerts();
    ~RecordedAlerts() override;

    void showWarning (const Message& title, const Message& text) override;
    bool askOkCancel (const Message& title, const Message& text, const Message& okButton,
                      const Message& cancelButton) override;

    std::vector<Message> titleMessages, textMessages; // each warning's, as raised
    juce::StringArray titles, texts; // the same in English
    juce::StringArray warnings; // each "title: text", as a user reads it
    juce::StringArray questions; // each "title: text"
    juce::StringArray buttons; // each question's "ok/cancel" texts (empty for the presenter's own)
    bool answer = false;
};
} // namespace cornavox::test
