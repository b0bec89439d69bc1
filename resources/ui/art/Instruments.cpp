// Pictures of the instrument: the chanter whose holes the sensor panels
// place their buttons over, the drones behind the fine-tuning rows, the
// engraved chanter and drones behind the harmony screen and the effects
// screen's drone top. The preset picture of the default library is in
// Bagpipe.cpp.

#include "Pipes.h"

#include <cmath>

namespace art
{
namespace
{
const juce::Colour ink (0xb07fd2d0);

juce::Image chanter (int w, int h)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    const auto profile = chanterProfile();
    const auto scale = juce::jmin ((w - 14.0f) / lengthOf (profile), (h - 8.0f) / (2.0f * widestRadius (profile)));
    const auto placement = juce::AffineTransform::scale (scale).translated (7.0f, h * 0.5f);

    juce::Path silhouette;
    silhouette.addRectangle (7.0f, h * 0.5f - 20.0f * scale, lengthOf (profile) * scale, 40.0f * scale);
    shadow (g, silhouette, juce::Colours::black.withAlpha (0.6f), 4, { 0, 3 });
    drawSolid (g, profile, placement);
    drawChanterHoles (g, placement);
    return image;
}

/** A drone lying along the picture, stock on the left, bell on the right. */
juce::Image lyingDrone (int w, int h, bool bass)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    const auto profile = droneProfile (bass);
    const auto scale = juce::jmin ((w - 6.0f) / lengthOf (profile), (h - 6.0f) / (2.0f * widestRadius (profile)));
    drawSolid (g, profile,
               juce::AffineTransform::scale (scale).translated (w - 3.0f - lengthOf (profile) * scale, h * 0.5f));
    return image;
}

template <bool bass> juce::Image lyingDroneOf (int w, int h)
{
    return lyingDrone (w, h, bass);
}

/** Placement of a profile standing up (bell at the top) with its foot at (x, y). */
juce::AffineTransform standing (float scale, float x, float y, float lean = 0.0f)
{
    return juce::AffineTransform::scale (scale).rotated (-juce::MathConstants<float>::halfPi + lean).translated (x, y);
}

juce::Image engravedChanter (int w, int h)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    const auto profile = chanterProfile();
    const auto scale = w * 0.95f / lengthOf (profile);
    const auto placement = juce::AffineTransform::translation (-lengthOf (profile) * 0.5f, 0.0f)
                               .scaled (scale)
                               .rotated (-0.12f)
                               .translated (w * 0.5f, h * 0.5f);
    drawEngraved (g, profile, placement, ink, 1.8f);
    drawChanterHoles (g, placement, ink, 1.6f);
    return image;
}

juce::Image engravedBass (int w, int h)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    const auto profile = droneProfile (true);
    const auto scale = juce::jmin ((h - 10.0f) / lengthOf (profile), (w - 10.0f) / (2.0f * widestRadius (profile)));
    drawEngraved (g, profile, standing (scale, w * 0.5f, h - 5.0f), ink, 5.0f);
    return image;
}

/** The three drones fanned as they stand on the bag: the bass in the middle. */
juce::Image engravedFan (int w, int h)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    const auto bass = droneProfile (true), tenor = droneProfile (false);
    const auto scale = (h - 20.0f) / lengthOf (bass);
    drawEngraved (g, tenor, standing (scale, w * 0.5f - 40.0f, h - 10.0f, -0.38f), ink, 5.0f);
    drawEngraved (g, tenor, standing (scale, w * 0.5f + 40.0f, h - 10.0f, 0.38f), ink, 5.0f);
    drawEngraved (g, bass, standing (scale, w * 0.5f, h - 10.0f), ink, 5.0f);
    return image;
}

/** The drones lying one above the other, bells to the right. */
juce::Image engravedRow (int w, int h)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    const auto bass = droneProfile (true), tenor = droneProfile (false);
    const auto scale = (w - 20.0f) / lengthOf (bass);
    const auto right = w - 10.0f;
    drawEngraved (g, tenor,
                  juce::AffineTransform::scale (scale).translated (right - lengthOf (tenor) * scale, h * 0.2f), ink,
                  3.0f);
    drawEngraved (g, tenor,
                  juce::AffineTransform::scale (scale).translated (right - lengthOf (tenor) * scale, h * 0.5f), ink,
                  3.0f);
    drawEngraved (g, bass, juce::AffineTransform::scale (scale).translated (10.0f, h * 0.8f), ink, 3.0f);
    return image;
}

/** The top of a drone standing: its upper joint, bead and bell. */
juce::Image engravedDroneTop (int w, int h)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    const auto whole = droneProfile (true);
    const Profile top (whole.end() - 4, whole.end());
    const auto scale = juce::jmin ((h - 6.0f) / lengthOf (top), (w - 6.0f) / (2.0f * widestRadius (top)));
    drawEngraved (g, top, standing (scale, w * 0.5f, h - 3.0f), ink.withAlpha (1.0f), 2.0f);
    return image;
}

const Registration instrumentsRegistrations[] = {
    { "chanter", chanter },
    { "bass-drone", lyingDroneOf<true> },
    { "tenor-drone", lyingDroneOf<false> },
    { "engraved-chanter", engravedChanter },
    { "engraved-bass-drone", engravedBass },
    { "engraved-drone-fan", engravedFan },
    { "engraved-drone-row", engravedRow },
    { "engraved-drone-top", engravedDroneTop },
};
} // namespace
} // namespace art
