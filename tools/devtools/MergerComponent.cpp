/*
 * Shows one note of a voice, the chanter or the drones, chosen in the two combo boxes.
 * selectSample copies the note's sample settings into the controls, then fills the three views.
 * The slider and button handlers write edits back into the InstrumentSample (loop, markers, gain,
 * pitch, frequency, search max) and redraw, and Save writes the instrument. Views render through a
 * SampleNote of the component's own. A noteIndex of -1 means nothing is shown, and the current*
 * accessors then return null. A change of PRESET_NAME refills the list unless a preset is still
 * loading.
 */
#include "tools/devtools/MergerComponent.h"

#include "OwnMessageBuilders.h"

#include "engine/EngineLimits.h"
#include "engine/Instrument.h"
#include "engine/InstrumentSample.h"
#include "engine/SampleNote.h"
#include "engine/VornChanterSource.h"
#include "engine/VornDroneSource.h"
#include "engine/VornResampler.h"
#include "engine/VornSource.h"
#include "engine/VornVoiceSource.h"
#include "params/NotationManager.h"
#include "params/VornParameterManager.h"
#include "platform/Alerts.h"

#include <cmath>

namespace
{
/** The usual ranges: gains up to EngineLimits::maximumGain, frequencies up
    to the Nyquist frequency of the highest sample rate, pitches up to the
    largest resampling ratio. Any number above 0 is a valid FREQ or PITCH, so
    a stored value outside these widens its slider's range when its sample is
    shown (showStoredValue); the sliders do not snap, so a value they write
    back is the value stored. */
constexpr double smallestValue = 0.0001, largestGain = EngineLimits::maximumGain, largestFrequency = 96000.0,
                 largestPitch = EngineLimits::maximumResamplingRatio, gainMiddle = 1.0, frequencyMiddle = 440.0,
                 pitchMiddle = 1.0;

const juce::Colour background (0xff232323);

void setSliderColours (juce::Slider& slider)
{
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
    slider.setColour (juce::Slider::trackColourId, juce::Colour (0xff2f6f7a));
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x66ffffff));
}

/** A framework slider for a whole-sample position; the range follows the sample. */
void makePositionSlider (juce::Slider& slider, bool fine)
{
    setSliderColours (slider);
    // A 0 to 1 range with step 1 as a placeholder until setSampleRanges sets the sample's length.
    // The fine sliders are bare increment buttons beside their bars.
    slider.setSliderStyle (fine ? juce::Slider::IncDecButtons : juce::Slider::LinearBar);
    if (fine)
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange (0.0, 1.0, 1.0);
}

void makeValueSlider (juce::Slider& slider, double maximum, double middle, int decimals)
{
    setSliderColours (slider);
    slider.setSliderStyle (juce::Slider::LinearBar);
    // An interval of 0 means no snapping. The skew puts middle at the centre of the bar, so a gain
    // of 1.0 sits halfway between 0.0001 and the maximum.
    slider.setRange (smallestValue, maximum, 0.0);
    slider.setSkewFactorFromMidPoint (middle);
    slider.setNumDecimalPlacesToDisplay (decimals);
}

/** Sets a value slider to a stored value, its range made to reach the value
    when the usual one does not, so the value is neither clamped when shown
    nor changed when written back. */
void showStoredValue (juce::Slider& slider, double value, double maximum, double middle,
                      juce::NotificationType notification)
{
    // Only a finite positive value widens the range: a stored frequency of 120000 makes it 0.0001
    // to 120000, and 0.00005 lowers its bottom. Any other value goes to setValue as it is.
    if (std::isfinite (value) && value > 0.0)
    {
        slider.setRange (juce::jmin (smallestValue, value), juce::jmax (maximum, value), 0.0);
        slider.setSkewFactorFromMidPoint (middle);
    }
    slider.setValue (value, notification);
}
} // namespace

// voice starts on the chanter, matching item 1 of voiceList selected below.
MergerComponent::MergerComponent (VornSource& e)
    : engine (e)
    , voice (&e.getChanter())
    , controls (std::make_unique<Controls>())
{
    setLookAndFeel (&look);
    auto& c = *controls;

    c.voiceList.addItem ("chanter", 1);
    c.voiceList.addItem ("drones", 2);
    // Selected without a notification, so the constructor does not trigger comboBoxChanged;
    // refillSampleList at the end makes the first selection.
    c.voiceList.setSelectedId (1, juce::dontSendNotification);

    for (auto* label : { &c.instrumentName, &c.samplePath, &c.instrumentPath, &c.correctedFrequency,
                         &c.minimumFrequency, &c.meanFrequency, &c.maximumFrequency, &c.minimumPeriod, &c.meanPeriod,
                         &c.maximumPeriod, &c.periodCount, &c.midiNoteNumber, &c.midiNoteName, &c.sampleNoteName })
    {
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setFont (juce::Font (14.0f));
        label->setMinimumHorizontalScale (0.5f);
    }

    makePositionSlider (c.resampleSlider, false);
    for (auto* slider : { &c.firstMarker, &c.secondMarker, &c.positionSlider, &c.loopStart, &c.loopEnd })
        makePositionSlider (*slider, false);
    for (auto* slider : { &c.firstMarkerFine, &c.secondMarkerFine, &c.loopStartFine, &c.loopEndFine })
        makePositionSlider (*slider, true);
    makeValueSlider (c.gainSlider, largestGain, gainMiddle, 4);
    makeValueSlider (c.frequencySlider, largestFrequency, frequencyMiddle, 3);
    makeValueSlider (c.pitchSlider, largestPitch, pitchMiddle, 5);

    c.playButton.setButtonText ("Start");
    c.stopButton.setButtonText ("Stop");
    c.saveButton.setButtonText ("Save");
    c.searchMaxButton.setButtonText ("Search Max");
    c.searchMaxButton.setColour (juce::ToggleButton::textColourId, juce::Colours::white);

    // Group boxes first, so the controls they surround lie above them.
    for (auto* title : { "Resampled", "Waveform measure", "Loop", "Tonalite" })
    {
        auto group = std::make_unique<juce::GroupComponent> (juce::String(), title);
        group->setColour (juce::GroupComponent::outlineColourId, juce::Colour (0x66ffffff));
        group->setColour (juce::GroupComponent::textColourId, juce::Colours::white);
        addAndMakeVisible (*group);
        captions.push_back (std::move (group));
    }
    for (auto* text :
         { "Gain", "Note", "Tuning", "Originale freq", "Start First Period", "End First Period", "Navigation",
           "Navigation", "Resampled", "Waveform", "Junction", "Start loop", "End loop", "Estimation note" })
    {
        auto caption = std::make_unique<juce::Label> (juce::String(), text);
        caption->setColour (juce::Label::textColourId, juce::Colour (0xffcdc8c3));
        caption->setFont (juce::Font (13.0f));
        caption->setJustificationType (juce::Justification::topLeft);
        caption->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*caption);
        captions.push_back (std::move (caption));
    }

    for (auto* child : std::initializer_list<juce::Component*> {
             &c.voiceList,       &c.sampleList,       &c.instrumentName, &c.samplePath,         &c.instrumentPath,
             &c.resampleSlider,  &c.gainSlider,       &c.playButton,     &c.stopButton,         &c.saveButton,
             &c.firstMarker,     &c.firstMarkerFine,  &c.secondMarker,   &c.secondMarkerFine,   &c.frequencySlider,
             &c.searchMaxButton, &c.positionSlider,   &c.pitchSlider,    &c.correctedFrequency, &c.minimumFrequency,
             &c.meanFrequency,   &c.maximumFrequency, &c.loopStart,      &c.loopStartFine,      &c.loopEnd,
             &c.loopEndFine,     &c.minimumPeriod,    &c.meanPeriod,     &c.maximumPeriod,      &c.periodCount,
             &c.midiNoteNumber,  &c.midiNoteName,     &c.sampleNoteName, &resampleView,         &waveformView,
             &junctionView })
        addAndMakeVisible (child);

    c.voiceList.addListener (this);
    c.sampleList.addListener (this);
    for (auto* slider : { &c.resampleSlider, &c.gainSlider, &c.firstMarker, &c.firstMarkerFine, &c.secondMarker,
                          &c.secondMarkerFine, &c.frequencySlider, &c.positionSlider, &c.pitchSlider, &c.loopStart,
                          &c.loopStartFine, &c.loopEnd, &c.loopEndFine })
        slider->addListener (this);
    for (auto* button :
         std::initializer_list<juce::Button*> { &c.playButton, &c.stopButton, &c.saveButton, &c.searchMaxButton })
        button->addListener (this);

    // The parameter may be absent, so the listener is added only when it exists, and the
    // destructor removes it under the same test.
    presetName = engine.getParameters().getParameter ("PRESET_NAME");
    if (presetName != nullptr)
        presetName->addChangeListener (this);

    setSize (width, height);
    // Runs last, once every control and listener exists, because its asynchronous selection ends
    // in selectSample.
    refillSampleList();
}

MergerComponent::~MergerComponent()
{
    // Clears the pointer to look that was set in the constructor.
    setLookAndFeel (nullptr);
    if (presetName != nullptr)
        presetName->removeChangeListener (this);
}

void MergerComponent::resized()
{
    auto& c = *controls;
    c.voiceList.setBounds (16, 8, 104, 24);
    c.sampleList.setBounds (176, 8, 176, 24);
    c.instrumentName.setBounds (360, 8, 176, 24);
    c.samplePath.setBounds (544, 8, 314, 24);
    c.instrumentPath.setBounds (864, 8, 304, 24);
    c.resampleSlider.setBounds (248, 48, 936, 24);
    c.gainSlider.setBounds (8, 72, 128, 24);
    c.playButton.setBounds (8, 104, 64, 24);
    c.stopButton.setBounds (80, 104, 64, 24);
    c.saveButton.setBounds (8, 136, 136, 24);
    c.firstMarker.setBounds (272, 242, 840, 24);
    c.firstMarkerFine.setBounds (1120, 240, 56, 24);
    c.secondMarker.setBounds (272, 266, 840, 24);
    c.secondMarkerFine.setBounds (1120, 264, 56, 24);
    c.frequencySlider.setBounds (16, 280, 128, 24);
    c.searchMaxButton.setBounds (160, 280, 104, 40);
    c.positionSlider.setBounds (352, 288, 760, 24);
    c.pitchSlider.setBounds (16, 336, 128, 24);
    c.correctedFrequency.setBounds (16, 368, 128, 24);
    c.minimumFrequency.setBounds (16, 414, 136, 24);
    c.meanFrequency.setBounds (16, 446, 136, 24);
    c.maximumFrequency.setBounds (16, 478, 144, 24);
    c.loopStart.setBounds (240, 542, 864, 24);
    c.loopStartFine.setBounds (1112, 542, 62, 24);
    c.loopEnd.setBounds (240, 566, 864, 24);
    c.loopEndFine.setBounds (1112, 566, 62, 24);
    c.minimumPeriod.setBounds (16, 542, 136, 24);
    c.meanPeriod.setBounds (16, 574, 136, 24);
    c.maximumPeriod.setBounds (16, 606, 136, 24);
    c.periodCount.setBounds (16, 638, 128, 24);
    c.midiNoteNumber.setBounds (88, 696, 32, 24);
    c.midiNoteName.setBounds (24, 720, 40, 24);
    c.sampleNoteName.setBounds (24, 752, 104, 24);

    resampleView.setBounds (168, 72, 1000, 150);
    waveformView.setBounds (168, 320, 1000, 200);
    junctionView.setBounds (168, 595, 1000, 200);

    // Captions in the order they were made: four group boxes, then the labels.
    const juce::Rectangle<int> places[]
        = { { 152, 32, 1040, 192 }, { 152, 224, 1040, 304 }, { 152, 528, 1040, 264 }, { 8, 240, 144, 552 },
            { 16, 40, 56, 24 },     { 128, 8, 40, 24 },      { 8, 168, 136, 24 },     { 16, 256, 120, 24 },
            { 160, 242, 112, 24 },  { 160, 266, 110, 24 },   { 272, 288, 72, 24 },    { 168, 48, 72, 24 },
            { 168, 72, 150, 24 },   { 168, 320, 150, 24 },   { 168, 595, 150, 24 },   { 160, 542, 72, 24 },
            { 160, 566, 72, 24 },   { 16, 688, 104, 24 } };
    // Bounds go by index, so places must follow the order of captions: 4 group boxes, then 14
    // labels, 18 rectangles in all. The size test on both sides keeps an extra caption or place
    // from being read.
    for (size_t i = 0; i < captions.size() && i < std::size (places); ++i)
        captions[i]->setBounds (places[i]);
}

void MergerComponent::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

//==============================================================================
SampleNote* MergerComponent::currentNote() const noexcept
{
    return noteIndex >= 0 ? voice->getNote (0, noteIndex) : nullptr;
}

VornResampler* MergerComponent::currentResampler() const noexcept
{
    return noteIndex >= 0 ? voice->getResampler (0, noteIndex) : nullptr;
}

InstrumentSample* MergerComponent::currentSample() const noexcept
{
    auto* note = currentNote();
    return note != nullptr ? note->getSample() : nullptr;
}

Instrument* MergerComponent::currentInstrument() const
{
    auto* note = currentNote();
    return note != nullptr ? voice->getInstrument (note->getInstrumentName()) : nullptr;
}

int MergerComponent::estimateNote (double sampleRate, float meanPeriod) noexcept
{
    // Written as !(x > 0) so that NaN is refused too: no period or no rate gives -1.
    if (!(meanPeriod > 0.0f) || !(sampleRate > 0.0))
        return -1;
    const float q = static_cast<float> (sampleRate) / meanPeriod;
    // The frequency is rate over period, and the distance from 440 Hz is 12 semitones per
    // doubling. At 44100 Hz with a period of 100 samples, 441 Hz is 0.039 semitones above, which
    // rounds to 0, giving note 69.
    const double semitones = 12.0 * (std::log (static_cast<double> (q)) - std::log (440.0)) / std::log (2.0);
    return static_cast<int> (std::floor (semitones + 0.5)) + 69;
}

//==============================================================================
void MergerComponent::refillSampleList()
{
    auto& list = controls->sampleList;
    // Cleared asynchronously, like the selection below, so comboBoxChanged sees the refilled list.
    list.clear (juce::sendNotificationAsync);
    for (int i = 0; i < voice->getNumNotes(); ++i)
    {
        const auto text = voice->getNoteName (i) + "-" + NotationManager::getNoteName (voice->getPlayedNote (i));
        // Item ids are the note index plus one, because id 0 means no selection; comboBoxChanged
        // and Play subtract the 1 again.
        if (text.isNotEmpty())
            list.addItem (text, i + 1);
    }
    // The asynchronous change reaches comboBoxChanged, which calls selectSample (0).
    list.setSelectedId (1, juce::sendNotificationAsync);
}

void MergerComponent::clearShownNote()
{
    // With -1, currentNote and the accessors built on it return null, so handlers act on nothing.
    noteIndex = -1;
    auto& c = *controls;
    for (auto* label : { &c.instrumentName, &c.samplePath, &c.instrumentPath, &c.correctedFrequency,
                         &c.minimumFrequency, &c.meanFrequency, &c.maximumFrequency, &c.minimumPeriod, &c.meanPeriod,
                         &c.maximumPeriod, &c.periodCount, &c.midiNoteNumber, &c.midiNoteName, &c.sampleNoteName })
        label->setText ({}, juce::dontSendNotification);
    for (MergerView* view : std::initializer_list<MergerView*> { &waveformView, &junctionView, &resampleView })
    {
        view->clear();
        view->repaint();
    }
}

void MergerComponent::setSampleRanges (int length)
{
    // A range needs two ends: a sample without data still gets 0 to 1.
    const double top = juce::jmax (1, length);
    auto& c = *controls;
    for (auto* slider : { &c.loopStart, &c.loopEnd, &c.positionSlider, &c.loopStartFine, &c.loopEndFine, &c.firstMarker,
                          &c.firstMarkerFine, &c.secondMarker, &c.secondMarkerFine })
        slider->setRange (0.0, top, 1.0);
}

void MergerComponent::selectSample (int index)
{
    // An index with no note, such as -1 from an empty list, clears the display instead.
    if (voice->getNote (0, index) == nullptr)
    {
        clearShownNote();
        return;
    }
    noteIndex = index;
    auto* note = currentNote();
    auto* sample = note->getSample();
    auto* instrument = currentInstrument();
    auto& c = *controls;

    c.instrumentName.setText (note->getInstrumentName(), juce::dontSendNotification);
    c.instrumentPath.setText (instrument != nullptr ? instrument->getFullPath() : juce::String(),
                              juce::dontSendNotification);
    c.samplePath.setText (sample != nullptr ? sample->getFullPath() : juce::String(), juce::dontSendNotification);
    // A note without a sample still shows its names, with empty views.
    if (sample == nullptr)
    {
        waveformView.clear();
        junctionView.clear();
        resampleView.clear();
        repaint();
        return;
    }

    // Ranges first, so the values below are not clamped to the previous sample's length.
    setSampleRanges (sample->getLength());
    // The asynchronous notifications reach sliderValueChanged later, where writeLoop clamps and
    // stores the loop and the views are redrawn.
    c.loopStart.setValue (sample->getStart(), juce::sendNotificationAsync);
    c.loopEnd.setValue (sample->getEnd(), juce::sendNotificationAsync);
    c.positionSlider.setValue (0, juce::dontSendNotification);
    // Frequency and pitch are shown without a notification, so showing them writes nothing back to
    // the sample.
    showStoredValue (c.frequencySlider, sample->getFrequency(), largestFrequency, frequencyMiddle,
                     juce::dontSendNotification);
    showStoredValue (c.pitchSlider, sample->getPitch(), largestPitch, pitchMiddle, juce::dontSendNotification);
    c.loopStartFine.setValue (sample->getStart(), juce::dontSendNotification);
    c.loopEndFine.setValue (sample->getEnd(), juce::dontSendNotification);
    c.firstMarker.setValue (sample->getFirstMarker(), juce::dontSendNotification);
    c.firstMarkerFine.setValue (sample->getFirstMarker(), juce::dontSendNotification);
    c.secondMarker.setValue (sample->getSecondMarker(), juce::dontSendNotification);
    c.secondMarkerFine.setValue (sample->getSecondMarker(), juce::dontSendNotification);
    c.searchMaxButton.setToggleState (sample->getSearchMax(), juce::dontSendNotification);
    c.sampleNoteName.setText (NotationManager::getNoteName (sample->getNote()), juce::dontSendNotification);
    // The gain's notification writes the shown value back to the sample through
    // sliderValueChanged.
    showStoredValue (c.gainSlider, sample->getGain(), largestGain, gainMiddle, juce::sendNotificationAsync);

    // Draws now with the values just set; the pending notifications may draw again.
    rebuildResampleView();
    analyseAndDraw();
}

//==============================================================================
void MergerComponent::removeSampleGain (MergerView& view) const
{
    auto* sample = currentSample();
    // Dividing by the sample's gain shows the data as if unscaled: a gain of 2 scales what is
    // shown by 0.5. A gain of zero, below zero or not finite leaves it as rendered, and no sample
    // counts as gain 1.
    const float gain = sample != nullptr ? sample->getGain() : 1.0f;
    if (gain > 0.0f && std::isfinite (gain))
        view.scaleShown (1.0f / gain);
}

void MergerComponent::renderNoteInto (MergerView& view, int position)
{
    auto& buffer = view.prepareBuffer();
    auto* live = currentNote();
    auto* sample = currentSample();
    if (live == nullptr || sample == nullptr)
        return;

    // A note of our own on the same sample, with the live note's level and
    // loop settings: rendering the live note would move its play position
    // while the audio thread plays it.
    SampleNote probe (nullptr, live->getVoiceTransposition());
    probe.setSample (sample, live->getInstrumentIndex(), live->getSampleIndex(), live->getInstrumentName());
    probe.setGain (live->getGain());
    probe.setPan (live->getPan());
    probe.setSideFactor (live->getSideFactor());
    probe.setRangePosition (live->getRangePosition());
    probe.setLooping (live->isLooping());
    // Renders MergerView::columns samples from position into the view's buffer.
    probe.renderBlockAt (buffer, position, MergerView::columns);
    removeSampleGain (view);
}

void MergerComponent::rebuildResampleView()
{
    auto* resampler = currentResampler();
    int length = 0;
    float loopStart = 0.0f, loopEnd = 0.0f;
    auto rendered = resampler != nullptr ? resampler->renderWholeNote (length, loopStart, loopEnd) : nullptr;
    if (rendered == nullptr)
        length = 0;

    resampleView.setData (std::move (rendered));
    removeSampleGain (resampleView);

    // Nothing to scroll through in a note that fits the view.
    auto& slider = controls->resampleSlider;
    // With 1000 columns, a 5000-sample note can scroll to offset 4000. An 800-sample note gives 0:
    // the slider keeps a 0 to 1 range but is disabled.
    lastResampleOffset = juce::jmax (0, length - MergerView::columns);
    slider.setRange (0.0, juce::jmax (1, lastResampleOffset), 1.0);
    slider.setEnabled (lastResampleOffset > 0);
    // The slider's value may exceed the new last offset until it is moved again, so the offset is
    // clamped.
    resampleView.setDisplayOffset (juce::jmin (lastResampleOffset, static_cast<int> (slider.getValue())));
}

void MergerComponent::updateWaveformBounds()
{
    const auto& c = *controls;
    waveformView.setLoopAndPosition (static_cast<int> (c.loopStart.getValue()), static_cast<int> (c.loopEnd.getValue()),
                                     static_cast<int> (c.positionSlider.getValue()));
}

void MergerComponent::setLabels (const InstrumentSample& sample)
{
    const auto& analysis = sample.getPeriodAnalysis();
    const float rate = static_cast<float> (sample.getSampleRate());
    auto& c = *controls;
    auto show = [] (juce::Label& label, const char* format, double value)
    { label.setText (juce::String::formatted (format, value), juce::dontSendNotification); };

    // The longest period gives the lowest frequency and the shortest the highest; at 48000 Hz a
    // 100-sample period is 480 Hz.
    show (c.minimumFrequency, "Freq min : %.3f Hz", rate / static_cast<float> (analysis.longest));
    show (c.maximumFrequency, "Freq max : %.3f Hz", rate / static_cast<float> (analysis.shortest));
    show (c.meanFrequency, "Freq avg : %.3f Hz", rate / analysis.mean);
    show (c.minimumPeriod, "Interval min : %.3f Sp", analysis.shortest);
    show (c.maximumPeriod, "Interval max : %.3f Sp", analysis.longest);
    show (c.meanPeriod, "Interval avg : %.3f Sp", analysis.mean);
    // The corrected frequency is the stored frequency times the pitch ratio.
    show (c.correctedFrequency, "Corrigee : %.3f Hz",
          static_cast<double> (sample.getFrequency()) * static_cast<double> (sample.getPitch()));
    c.periodCount.setText ("Loop length : " + juce::String (analysis.count), juce::dontSendNotification);

    // No counted period, no frequency: no note either.
    const int note = estimateNote (sample.getSampleRate(), analysis.count > 0 ? analysis.mean : 0.0f);
    c.midiNoteNumber.setText (note >= 0 ? juce::String (note) : "-", juce::dontSendNotification);
    c.midiNoteName.setText (note >= 0 ? NotationManager::getNoteName (note) : "-", juce::dontSendNotification);
}

void MergerComponent::analyseAndDraw()
{
    waveformView.clear();
    auto* sample = currentSample();
    const auto& c = *controls;
    if (sample != nullptr)
    {
        // The analysis runs on the markers and loop as the sliders show them, and setLabels and
        // the marks below read its result.
        sample->analysePeriods (static_cast<int> (c.firstMarker.getValue()),
                                static_cast<int> (c.secondMarker.getValue()), static_cast<int> (c.loopStart.getValue()),
                                static_cast<int> (c.loopEnd.getValue()));

        const int position = static_cast<int> (c.positionSlider.getValue());
        updateWaveformBounds();
        renderNoteInto (waveformView, position);

        // Marks past the sample's end stay 0.
        const auto& markers = sample->getPeriodAnalysis().markers;
        auto& marks = waveformView.getMarks();
        for (int x = 0; x < MergerView::columns; ++x)
        {
            // In 64 bits, so position + x cannot overflow before the range test.
            const juce::int64 at = static_cast<juce::int64> (position) + x;
            marks[(size_t)x] = at >= 0 && at < static_cast<juce::int64> (markers.size()) ? markers[(size_t)at] : 0;
        }
        setLabels (*sample);
    }
    waveformView.repaint();

    junctionView.clear();
    if (sample != nullptr)
    {
        // 500 samples either side of END - CROSS / 2; a loop ending early
        // starts the view at the sample's first sample, marks moved with it.
        const int half = sample->getCross() / 2;
        // With 1000 columns, END 20000 and CROSS 400 give half 200, from 19300, and marks at 300
        // and 700. With END 300 the same CROSS gives from -400, shift 400, rendering from 0, and
        // marks at -100 and 300.
        const int from = sample->getEnd() - half - MergerView::columns / 2;
        const int shift = juce::jmax (0, -from);
        renderNoteInto (junctionView, from + shift);
        junctionView.setMarks (MergerView::columns / 2 - half - shift, MergerView::columns / 2 + half - shift);
    }
    junctionView.repaint();
    // The resample view is repainted too, because a scroll of resampleSlider changes its offset
    // before this call.
    resampleView.repaint();
}

//==============================================================================
void MergerComponent::writeLoop (bool startMoved)
{
    auto* sample = currentSample();
    // Only a loaded sample has a length to clamp against.
    if (sample == nullptr || !sample->isLoaded())
        return;

    // END may reach the sample's last sample that plays; START stays before
    // END, so that the file saved loads again.
    auto& c = *controls;
    // For a 1000-sample file, playable is 999, so END lies in 1 to 999; jmax keeps that range
    // valid for a sample of 0 or 1 samples.
    const int playable = juce::jmax (1, sample->getLength() - 1);
    int end = juce::jlimit (1, playable, static_cast<int> (c.loopEnd.getValue()));
    int start = static_cast<int> (c.loopStart.getValue());
    // The end that was not moved gives way. With start 600 and END dragged to 400, END becomes
    // 601. With END 500 and START dragged to 700, START becomes 499.
    if (startMoved)
        start = juce::jlimit (0, end - 1, start);
    else
    {
        end = juce::jlimit (juce::jmin (playable, start + 1), playable, end);
        start = juce::jlimit (0, end - 1, start);
    }
    // The crossfade length stays as stored.
    sample->setLoop (start, end, sample->getCross());

    // Written back without a notification, so the clamped values reach both sliders without
    // calling this handler again.
    for (auto* slider : { &c.loopStart, &c.loopStartFine })
        slider->setValue (start, juce::dontSendNotification);
    for (auto* slider : { &c.loopEnd, &c.loopEndFine })
        slider->setValue (end, juce::dontSendNotification);
}

void MergerComponent::sliderValueChanged (juce::Slider* slider)
{
    auto& c = *controls;
    auto* sample = currentSample();

    // A fine loop slider forwards to its bar asynchronously; the bar's own branch then clamps
    // through writeLoop and sets both sliders back.
    if (slider == &c.loopStartFine)
        c.loopStart.setValue (c.loopStartFine.getValue(), juce::sendNotificationAsync);
    else if (slider == &c.loopEndFine)
        c.loopEnd.setValue (c.loopEndFine.getValue(), juce::sendNotificationAsync);
    else if (slider == &c.firstMarkerFine)
        c.firstMarker.setValue (c.firstMarkerFine.getValue(), juce::sendNotificationSync);
    else if (slider == &c.secondMarkerFine)
        c.secondMarker.setValue (c.secondMarkerFine.getValue(), juce::sendNotificationSync);
    else if (slider == &c.gainSlider)
    {
        // Shown as it is until another edit redraws.
        if (sample != nullptr)
            sample->setGain (static_cast<float> (c.gainSlider.getValue()));
    }
    else if (slider == &c.loopStart || slider == &c.loopEnd)
    {
        writeLoop (slider == &c.loopStart);
        rebuildResampleView();
        analyseAndDraw();
    }
    else if (slider == &c.pitchSlider)
    {
        if (sample != nullptr)
        {
            sample->setPitch (static_cast<float> (c.pitchSlider.getValue()));
            // voice->updatePitch is called after the sample's pitch is stored.
            voice->updatePitch();
        }
        analyseAndDraw();
    }
    else if (slider == &c.frequencySlider)
    {
        if (sample != nullptr)
            sample->setFrequency (static_cast<float> (c.frequencySlider.getValue()));
        analyseAndDraw();
    }
    else if (slider == &c.firstMarker || slider == &c.secondMarker)
    {
        auto& fine = slider == &c.firstMarker ? c.firstMarkerFine : c.secondMarkerFine;
        fine.setValue (slider->getValue(), juce::dontSendNotification);
        analyseAndDraw();
    }
    else if (slider == &c.resampleSlider)
    {
        // Limited to the last offset that still fills the view.
        resampleView.setDisplayOffset (juce::jmin (lastResampleOffset, static_cast<int> (c.resampleSlider.getValue())));
        analyseAndDraw();
    }
    else if (slider == &c.positionSlider)
        analyseAndDraw();
}

void MergerComponent::buttonClicked (juce::Button* button)
{
    auto& c = *controls;
    if (button == &c.playButton)
    {
        // Only a note the chanter has.
        const int index = c.sampleList.getSelectedId() - 1;
        if (index >= 0 && index < engine.getChanter().getNumNotes())
            engine.playChanterNote (index);
    }
    else if (button == &c.stopButton)
    {
        if (auto* note = currentNote())
            note->stopChain();
    }
    else if (button == &c.searchMaxButton)
    {
        if (auto* sample = currentSample())
            sample->setSearchMax (c.searchMaxButton.getToggleState());
    }
    else if (button == &c.saveButton)
    {
        if (auto* instrument = currentInstrument())
        {
            // A failed save shows a warning naming the instrument's file and the reason.
            const auto result = instrument->save();
            if (result.failed())
                Alerts::showWarning (Messages::instrumentNotSavedTitle(),
                                     Messages::fileProblem (instrument->getFullPath(), result.getMessage()));
        }
    }
}

void MergerComponent::comboBoxChanged (juce::ComboBox* box)
{
    auto& c = *controls;
    if (box == &c.voiceList)
    {
        // Item 1 is the chanter, and any other item the drones.
        voice = c.voiceList.getSelectedId() == 1 ? static_cast<VornVoiceSource*> (&engine.getChanter())
                                                 : static_cast<VornVoiceSource*> (&engine.getDrones());
        // Reset before the refill, so nothing points at the other voice's note until the new
        // selection arrives.
        noteIndex = -1;
        refillSampleList();
    }
    else if (box == &c.sampleList)
        selectSample (c.sampleList.getSelectedId() - 1);
}

void MergerComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // While a preset is loading, the list is not refilled.
    if (!engine.isLoadingPreset())
        refillSampleList();
}
