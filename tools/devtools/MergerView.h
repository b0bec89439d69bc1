#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** What the sound editor's three views share: a buffer of rendered audio, of
    which channel 0 is drawn one sample per pixel column from a display
    offset, over a black frame with a white centre line as long as the drawn
    samples.

    Only samples that exist are drawn: a view whose buffer is shorter than
    its width, or whose offset lies near the end, leaves the rest black.
    Values far outside -1..1 are drawn at the edge of the view's reach, so a
    sample that is not a finite number never reaches the pixel arithmetic.
    Message thread only.
*/
class MergerView : public juce::Component
{
public:
    /** Columns drawn at most: the views are this many pixels wide. */
    static constexpr int columns = 1000;

    MergerView();

    /** Display offset 0 and an empty buffer. */
    virtual void clear();

    /** The buffer the editor renders into: two channels of columns samples,
        cleared. The view then draws them all. */
    juce::AudioBuffer<float>& prepareBuffer();

    /** Takes ownership of a whole rendered note (nullptr: empty). */
    void setData (std::unique_ptr<juce::AudioBuffer<float>> data);

    const juce::AudioBuffer<float>& getBuffer() const noexcept { return *buffer; }

    /** Index of the first sample drawn (kept within the buffer when drawn). */
    void setDisplayOffset (int offset) noexcept { displayOffset = offset; }
    int getDisplayOffset() const noexcept { return displayOffset; }

    /** How many samples are drawn: up to columns, from the offset to the buffer's end. */
    int getCount() const noexcept;

    /** Multiplies the first count samples of every channel by factor. */
    void scaleShown (float factor);

    void paint (juce::Graphics& g) override;

protected:
    /** The pixel row of value v drawn upward (positive up) or downward. */
    int rowOf (float v, bool upward) const noexcept;

    /** Draws the samples of columns 0..count-1 (count > 0), the frame done. */
    virtual void paintSamples (juce::Graphics& g, const float* samples, int count) = 0;

private:
    std::unique_ptr<juce::AudioBuffer<float>> buffer;
    int displayOffset = 0;

    JUCE_DECLARE_NON_COPYABLE (MergerView)
};
