#pragma once

#include "tools/devtools/MergerAudioVisualisation.h"
#include "tools/devtools/MergerResampleView.h"
#include "tools/devtools/MergerVisualisation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class Instrument;
class InstrumentSample;
class SampleNote;
class VornParameter;
class VornResampler;
class VornSource;
class VornVoiceSource;

/** The sound editor: shows one note of the chanter or the drones (a note of
    the voice's channel 0) in three views, measures its sample's periods
    between two markers, and edits the sample's loop, markers, frequency,
    pitch and gain in place, so the instrument plays every edit at once; the
    save button writes the instrument description back to its library.

    The note, its resampler, its sample and its instrument are looked up by
    the note's index at every use, never kept: a preset load replaces the
    voice's notes, and the list is refilled once PRESET_NAME has changed and
    the load is over. The views render from a note of the editor's own bound
    to the same sample, so the note the voice plays is never driven from two
    threads; only the resampled view takes over the voice's resampler for a
    moment (the note is silent meanwhile).

    Message thread only.
*/
class MergerComponent : public juce::Component,
                        public juce::ChangeListener,
                        public juce::Button::Listener,
                        public juce::Slider::Listener,
                        public juce::ComboBox::Listener
{
public:
    /** The tool's bounds: everything lies within them. */
    static constexpr int width = 1200, height = 800;

    /** Builds the controls and shows the chanter's first note. */
    explicit MergerComponent (VornSource& engine);
    ~MergerComponent() override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    void comboBoxChanged (juce::ComboBox* box) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    /** PRESET_NAME changed: refill, unless a preset is still loading. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Lists the shown voice's notes ("NAME-note name", id = index + 1) and
        chooses the first one, both through asynchronous notifications. */
    void refillSampleList();

    /** Shows note index of the voice (nothing is shown for an index the
        voice lacks). */
    void selectSample (int index);

    /** Runs the period analysis on the markers, renders the waveform and
        junction views and sets the measurement labels. */
    void analyseAndDraw();

    /** Renders the whole note through the voice's resampler into the
        resampled view. */
    void rebuildResampleView();

    /** The MIDI note nearest to a frequency rate / meanPeriod, rounded half
        up; -1 when no period was counted (meanPeriod not above 0). */
    static int estimateNote (double sampleRate, float meanPeriod) noexcept;

    //==============================================================================
    // For tests and the developer program.

    /** The shown voice and note index (-1: none). */
    VornVoiceSource& getVoice() const noexcept { return *voice; }
    int getNoteIndex() const noexcept { return noteIndex; }

    /** The controls, by the names their table gives them. */
    struct Controls
    {
        juce::ComboBox voiceList, sampleList;
        juce::Label instrumentName, samplePath, instrumentPath;
        juce::Slider resampleSlider, gainSlider, firstMarker, firstMarkerFine, secondMarker, secondMarkerFine,
            frequencySlider, positionSlider, pitchSlider, loopStart, loopStartFine, loopEnd, loopEndFine;
        juce::TextButton playButton, stopButton, saveButton;
        juce::ToggleButton searchMaxButton;
        juce::Label correctedFrequency, minimumFrequency, meanFrequency, maximumFrequency, minimumPeriod, meanPeriod,
            maximumPeriod, periodCount, midiNoteNumber, midiNoteName, sampleNoteName;
    };
    Controls& getControls() noexcept { return *controls; }

    MergerVisualisation& getWaveformView() noexcept { return waveformView; }
    MergerAudioVisualisation& getJunctionView() noexcept { return junctionView; }
    MergerResampleView& getResampleView() noexcept { return resampleView; }

private:
    SampleNote* currentNote() const noexcept;
    VornResampler* currentResampler() const noexcept;
    InstrumentSample* currentSample() const noexcept;
    Instrument* currentInstrument() const;

    /** Renders 1000 samples of the current note from position into view,
        as the note plays them, without its sample's gain. */
    void renderNoteInto (MergerView& view, int position);
    /** Multiplies what view shows by 1 / the sample's gain, when that is a number above 0. */
    void removeSampleGain (MergerView& view) const;
    void setLabels (const InstrumentSample& sample);
    void clearShownNote();
    /** The loop-start and loop-end sliders into START and END, START kept
        before END and END within what the sample's data can play. */
    void writeLoop (bool startMoved);
    void updateWaveformBounds();
    void setSampleRanges (int length);

    /** A developer's tool: the framework's plain dark look, whatever the
        application's default is. Made first, so it outlives every child. */
    juce::LookAndFeel_V4 look;

    VornSource& engine;
    VornVoiceSource* voice = nullptr;
    VornParameter* presetName = nullptr;
    int noteIndex = -1;
    /** The resampled view's last display offset: 0 to the rendered length - 1000, at least 0. */
    int lastResampleOffset = 0;

    std::unique_ptr<Controls> controls;
    std::vector<std::unique_ptr<juce::Component>> captions;
    MergerVisualisation waveformView;
    MergerAudioVisualisation junctionView;
    MergerResampleView resampleView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MergerComponent)
};
