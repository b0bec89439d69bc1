#include "SoundFixtures.h"

#include <cmath>

namespace cornavox::test
{
LibraryEntry& MemoryLibrary::finish()
{
    bytes = writer.createArchive();
    entry = std::make_unique<LibraryEntry> (bytes.getData(), bytes.getSize());
    return *entry;
}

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

RecordedAlerts::RecordedAlerts()
{
    Alerts::setPresenter (this);
}

RecordedAlerts::~RecordedAlerts()
{
    Alerts::setPresenter (nullptr);
}

void RecordedAlerts::showWarning (const juce::String& title, const juce::String& text)
{
    titles.add (title);
    texts.add (text);
    warnings.add (title + ": " + text);
}

bool RecordedAlerts::askOkCancel (const juce::String& title, const juce::String& text, const juce::String& okButton,
                                  const juce::String& cancelButton)
{
    questions.add (title + ": " + text);
    buttons.add (okButton + "/" + cancelButton);
    return answer;
}
} // namespace cornavox::test
