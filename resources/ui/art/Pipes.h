#pragma once

// Turned parts of the instrument (chanter, drones, blowpipe) drawn from a
// profile: a run of sections along an axis, each with its length, its radius
// at both ends and its material. Drawn solid (shaded round like a turned
// cylinder) for the instrument pictures, or as an engraved line drawing for
// the backgrounds of the sound screens.

#include "ArtKit.h"

#include <vector>

namespace art
{
enum class Material
{
    blackwood,
    ivory,
    silver,
    brass
};

struct Section
{
    float length;
    float startRadius, endRadius;
    Material material;
};

using Profile = std::vector<Section>;

/** A chanter from its sole (the bell end) to its reed seat, 800 units long,
    43 units at its widest; the finger holes are not part of the profile. */
Profile chanterProfile();

/** A drone from its stock end to its bell, bass (964 units) or tenor (652). */
Profile droneProfile (bool bass);

float lengthOf (const Profile& profile);
float widestRadius (const Profile& profile);

/** Draws the profile with its axis along the local x axis from (0, 0); the
    placement maps local units to picture pixels (scale, turn, move). */
void drawSolid (juce::Graphics& g, const Profile& profile, const juce::AffineTransform& placement);

/** Draws the profile as a line drawing in ink: outlines, the joints, and a
    few hatching lines along the shaded lower side. */
void drawEngraved (juce::Graphics& g, const Profile& profile, const juce::AffineTransform& placement, juce::Colour ink,
                   float lineWidth);

/** The chanter's eight finger holes in its profile's frame (x along the axis
    from the sole, y across it, downwards on the picture): hole 1, largest and
    nearest the bell, to hole 8, the thumb hole on the back, seen low on the
    body. Drawn solid (a dark bore with a lighter lip) or, with an ink, as rings
    of the hole's radius times ringScale. */
void drawChanterHoles (juce::Graphics& g, const juce::AffineTransform& placement,
                       juce::Colour ink = juce::Colours::transparentBlack, float lineWidth = 1.0f,
                       float ringScale = 1.0f);
} // namespace art
