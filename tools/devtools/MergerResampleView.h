#pragma once

#include "tools/devtools/MergerView.h"

/** The sound editor's resampled view: the whole note as the voice's
    resampler renders it, 1000 samples from the display offset, positive
    values downward in red. */
class MergerResampleView : public MergerView
{
private:
    void paintSamples (juce::Graphics& g, const float* samples, int count) override;
};
