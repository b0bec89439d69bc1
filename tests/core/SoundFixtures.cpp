#include "SoundFixtures.h"

#include <cmath>
#include <stdexcept>

namespace cornavox::test
{
// The archive is kept in the member bytes and the entry is built from that block's pointer and
// size, so the block lives as long as the struct does; call it after every file has been added to
// writer.
LibraryEntry& MemoryLibrary::finish()
{
    bytes = writer.createArchive();
    entry = std::make_unique<LibraryEntry> (bytes.getData(), bytes.getSize());
    return *entry;
}

// Sums six cosine harmonics of the period with weights 1, 0.6, 0.36, 0.216, 0.1296 and 0.07776;
// every cosine is 1 where i is a multiple of period, which gives the one clear maximum per period.
juce::AudioBuffer<float> periodicTone (int period, int length)
{
    juce::AudioBuffer<float> audio (1, length);
    for (int i = 0; i < length; ++i)
    {
        double v = 0.0, weight = 1.0;
        for (int h = 1; h <= 6; ++h, weight *= 0.6)
            v += weight * std::cos (6.283185307179586 * h * i / period);
        audio.setSample (0, i, static_cast<float> (v / 2.2 * 0.5));
    }
    return audio;
}

// Starting at i + 1 keeps every sample non-zero: sample 0 holds 0.00001, sample 99999 holds 1.0.
juce::AudioBuffer<float> ramp (int length)
{
    juce::AudioBuffer<float> audio (1, length);
    for (int i = 0; i < length; ++i)
        audio.setSample (0, i, static_cast<float> (i + 1) / 100000.0f);
    return audio;
}

InstrumentSample::Settings sampleSettings (const juce::String& name, const juce::String& file, int start, int end,
                                           int cross)
{
    InstrumentSample::Settings s;
    s.name = name;
    s.file = file;
    s.note = 70;
    s.frequency = 441.0f;
    s.start = start;
    s.end = end;
    s.cross = cross;
    return s;
}

void addInstrument (LibraryWriter& library, const std::vector<InstrumentSample::Settings>& settings,
                    const juce::String& fileName, const juce::String& instrumentName)
{
    library.addXml (fileName, *Instrument::createDocument (instrumentName, 70, settings));
}

// Tempo 500000 microseconds per quarter is 120 bpm; the four notes start at ticks 0, 480, 960 and
// 1440, each lasting one quarter at 480 ticks per quarter.
void writeMidiTune (const juce::File& target, int denominator)
{
    juce::MidiMessageSequence conductor, melody;
    conductor.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    conductor.addEvent (juce::MidiMessage::timeSignatureMetaEvent (denominator == 8 ? 6 : 4, denominator), 0.0);
    int tick = 0;
    for (int key : { 70, 72, 74, 75 })
    {
        melody.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8)100), tick);
        melody.addEvent (juce::MidiMessage::noteOff (1, key), tick + 480);
        tick += 480;
    }
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (conductor);
    file.addTrack (melody);
    // Deleting first matters because a juce::FileOutputStream appends to an existing file.
    target.deleteFile();
    juce::FileOutputStream out (target);
    if (!out.openedOk() || !file.writeTo (out, 1))
        throw std::runtime_error ("cannot write " + target.getFullPathName().toStdString());
}

RecordedAlerts::RecordedAlerts()
{
    Alerts::setPresenter (this);
}

RecordedAlerts::~RecordedAlerts()
{
    Alerts::setPresenter (nullptr);
}

void RecordedAlerts::showWarning (const Message& title, const Message& text)
{
    titleMessages.push_back (title);
    textMessages.push_back (text);
    titles.add (title.inEnglish());
    texts.add (text.inEnglish());
    warnings.add (title.inEnglish() + ": " + text.inEnglish());
}

// Records the question and its button texts, then replies with answer, which is false unless a
// test sets it.
bool RecordedAlerts::askOkCancel (const Message& title, const Message& text, const Message& okButton,
                                  const Message& cancelButton)
{
    questions.add (title.inEnglish() + ": " + text.inEnglish());
    buttons.add (okButton.inEnglish() + "/" + cancelButton.inEnglish());
    return answer;
}
} // namespace cornavox::test
