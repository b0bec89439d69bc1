// Knobs: the tick ring, the bodies and the disabled look.

#include "GuiFixtures.h"

#include "ui/VornLookAndFeel.h"
#include "ui/VornSlider.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cornavox::test
{
namespace
{
constexpr int knobSize = 208; // ticks 3.5 pixels thick: their middles are whole pixels
constexpr float radius = knobSize / 2.0f;

juce::Image knobSnapshot (const char* name, double minimum, double maximum, double value, bool enabled = true)
{
    VornSlider knob (name);
    knob.setRange (minimum, maximum);
    knob.setValue (value, juce::dontSendNotification);
    knob.setEnabled (enabled);
    knob.setSize (knobSize, knobSize);
    return snapshotOf (knob);
}

/** The pixel at a fraction of the radius along angle (clockwise from 12 o'clock). */
juce::Colour pixelAt (const juce::Image& image, float angle, float fraction)
{
    return image.getPixelAt (static_cast<int> (radius + std::sin (angle) * fraction * radius),
                             static_cast<int> (radius - std::cos (angle) * fraction * radius));
}

bool sameColour (juce::Colour a, juce::Colour b, int tol)
{
    return std::abs (a.getRed() - b.getRed()) <= tol && std::abs (a.getGreen() - b.getGreen()) <= tol
        && std::abs (a.getBlue() - b.getBlue()) <= tol && std::abs (a.getAlpha() - b.getAlpha()) <= tol;
}

/** "x" for a tick in the lit colour, "." for any other, from the start of the arc. */
std::string tickRing (const juce::Image& image, juce::Colour lit)
{
    VornSlider knob ("k");
    const auto rotary = knob.getRotaryParameters();
    const float step = (rotary.endAngleRadians - rotary.startAngleRadians) / 50.0f;
    std::string ring;
    for (int i = 0; i < 50; ++i)
        ring += sameColour (pixelAt (image, rotary.startAngleRadians + static_cast<float> (i) * step, 0.92f), lit, 3)
            ? 'x'
            : '.';
    return ring;
}

std::string litTicks (int first, int last)
{
    std::string ring (50, '.');
    for (int i = first; i <= last; ++i)
        ring[static_cast<size_t> (i)] = 'x';
    return ring;
}
} // namespace

TEST (KnobDrawing, TicksLightUpToThePointerOrFromTheTopForABipolarRange)
{
    GuiModel model;
    struct
    {
        const char* what;
        const char* name;
        double minimum, maximum, value;
        juce::uint32 lit;
        std::string ring;
    } cases[] = {
        // 1.2 pi to 2.8 pi in 50 steps of 0.032 pi; the tick under the pointer is lit.
        { "0..1 at 0.5", "secondVoicePresenceSlider_B", 0.0, 1.0, 0.5, 0xff7ec0c1, litTicks (0, 25) },
        { "-12..12 at +3: top centre to pointer", "tuneSlider_R", -12.0, 12.0, 3.0, 0xffff8d10, litTicks (25, 31) },
        { "-12..12 at -3: pointer to top centre", "tuneSlider_G", -12.0, 12.0, -3.0, 0xff9ba300, litTicks (19, 25) },
        { "-100..50 is not bipolar", "gainSlider_B", -100.0, 50.0, 0.0, 0xff7ec0c1, litTicks (0, 33) },
        { "no suffix: grey ticks", "plainSlider", 0.0, 1.0, 0.0, 0xff555555, litTicks (0, 0) },
        // The brass knob's unlit ticks are dark, so the tick under the pointer,
        // lit then unlit again, shows unlit.
        { "brass at 0.5", "pedalSlider_N", 0.0, 1.0, 0.5, 0xffcdc8c3, litTicks (0, 24) },
        { "brass at the end", "pedalSlider_N", 0.0, 1.0, 1.0, 0xffcdc8c3, litTicks (0, 49) },
    };
    for (auto& c : cases)
        EXPECT_EQ (tickRing (knobSnapshot (c.name, c.minimum, c.maximum, c.value), juce::Colour (c.lit)), c.ring)
            << c.what;
}

TEST (KnobDrawing, BodiesAndTheDisabledLook)
{
    GuiModel model;

    // Pointer straight up at 0.5, so the lower half of the knob shows its body.
    const auto down = juce::MathConstants<float>::pi;
    const auto sphere = knobSnapshot ("plainSlider", 0.0, 1.0, 0.5);
    const auto grey = pixelAt (sphere, down, 0.3f);
    EXPECT_GT (grey.getAlpha(), 200) << "a glass sphere of half the knob's size";
    EXPECT_LE (std::abs (grey.getRed() - grey.getBlue()), 8);
    EXPECT_EQ (pixelAt (sphere, down, 0.6f).getAlpha(), 0) << "outside the sphere, inside the ticks";

    const auto enabled = knobSnapshot ("volumeSlider3_B", 0.0, 1.0, 0.5);
    const auto disabled = knobSnapshot ("volumeSlider3_B", 0.0, 1.0, 0.5, false);
    for (float fraction : { 0.3f, 0.6f })
    {
        const auto on = pixelAt (enabled, down, fraction);
        const auto off = pixelAt (disabled, down, fraction);
        EXPECT_GE (on.getAlpha(), 250) << "the blue body at " << fraction;
        EXPECT_NEAR (off.getAlpha(), on.getAlpha() / 2, 2) << fraction;
        EXPECT_TRUE (sameColour (off.withAlpha (juce::uint8 (255)), on, 4)) << fraction;
    }
    EXPECT_TRUE (
        sameColour (pixelAt (disabled, 1.2f * juce::MathConstants<float>::pi, 0.92f), juce::Colour (0xff7ec0c1), 3))
        << "the ticks keep their colours";
}
} // namespace cornavox::test
