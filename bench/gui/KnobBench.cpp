// Painting one knob as its screen does: the body picture, the tick ring and
// the turned pointer, at the header's size (42), the size the issue names
// (104) and a large one, at scale 1 and full screen (1920 x 1080 scales the
// frame by 1.6875); with and without a colour suffix (a glass sphere).

#include "ui/VornLookAndFeel.h"
#include "ui/VornSlider.h"

#include <benchmark/benchmark.h>

namespace
{
void knobPaint (benchmark::State& state, const char* name)
{
    VornLookAndFeel::acquire();
    juce::LookAndFeel::setDefaultLookAndFeel (VornLookAndFeel::getInstance());
    {
        const int size = static_cast<int> (state.range (0));
        const float scale = static_cast<float> (state.range (1)) / 10000.0f;
        VornSlider knob (name);
        knob.setRange (0.0, 1.0);
        knob.setSize (size, size);

        juce::Image canvas (juce::Image::ARGB, juce::roundToInt (static_cast<float> (size) * scale) + 1,
                            juce::roundToInt (static_cast<float> (size) * scale) + 1, true);
        juce::Graphics g (canvas);
        g.addTransform (juce::AffineTransform::scale (scale));
        double value = 0.0;
        for (auto _ : state)
        {
            // A new value each time, as while the knob is turned.
            value = value >= 1.0 ? 0.0 : value + 0.01;
            knob.setValue (value, juce::dontSendNotification);
            knob.paintEntireComponent (g, false);
        }
        state.SetLabel (std::string (name) + " scale " + std::to_string (scale));
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    VornLookAndFeel::release();
}

void knobPicture (benchmark::State& state)
{
    knobPaint (state, "volumeSlider3_B");
}

void knobGlassSphere (benchmark::State& state)
{
    knobPaint (state, "plainSlider");
}
} // namespace

BENCHMARK (knobPicture)
    ->Args ({ 42, 10000 })
    ->Args ({ 104, 10000 })
    ->Args ({ 104, 16875 })
    ->Args ({ 208, 10000 })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (knobGlassSphere)->Args ({ 104, 10000 })->Args ({ 104, 16875 })->Unit (benchmark::kMicrosecond);
