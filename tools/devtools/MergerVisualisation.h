#pragma once

#include "tools/devtools/MergerView.h"

#include <array>

/** The sound editor's waveform view: 1000 samples of the note from a
    position in its sample, positive values upward in red, with the period
    boundaries the analysis found as vertical lines: green inside the loop,
    white outside it. */
class MergerVisualisation : public MergerView
{
public:
    /** Forgets the marks too. */
    void clear() override;

    /** Period marks of columns 0..999: 1 where a period boundary lies. */
    std::array<juce::uint8, columns>& getMarks() noexcept { return marks; }

    /** The loop, and the sample index column 0 shows, in samples of the sample's data. */
    void setLoopAndPosition (int newLoopStart, int newLoopEnd, int newPosition) noexcept;

    int getLoopStart() const noexcept { return loopStart; }
    int getLoopEnd() const noexcept { return loopEnd; }
    int getPosition() const noexcept { return position; }

private:
    void paintSamples (juce::Graphics& g, const float* samples, int count) override;

    std::array<juce::uint8, columns> marks {};
    int loopStart = 0, loopEnd = 0, position = 0;
};
