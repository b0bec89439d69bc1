#pragma once

#include "tools/devtools/MergerView.h"

/** The sound editor's junction view: 1000 samples around the point where the
    loop wraps, positive values downward, coloured by column: light green
    before the first mark, blue from the first mark (the crossfade), red from
    the second (what plays after the wrap). */
class MergerAudioVisualisation : public MergerView
{
public:
    /** Columns where the crossfade starts and where the wrap lies. */
    void setMarks (int first, int second) noexcept
    {
        firstMark = first;
        secondMark = second;
    }
    int getFirstMark() const noexcept { return firstMark; }
    int getSecondMark() const noexcept { return secondMark; }

private:
    void paintSamples (juce::Graphics& g, const float* samples, int count) override;

    int firstMark = 0, secondMark = 0;
};
