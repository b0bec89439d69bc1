// The player and recorder screen's pictures: the transport pictograms (open,
// rewind, play, pause, record, save the recording) in the header's brass and
// teal, the metronome switch, and the score sheet of the ABC export.

#include "ArtKit.h"

namespace art
{
namespace
{
/** An open folder: its back with a tab, and the front flap drawn as a line. */
void folder (juce::Path& body, juce::Path& details)
{
    // The step from (18, 9) to (21, 12) makes the tab on the folder's back.
    body = polygon (
        { { 7.0f, 9.0f }, { 18.0f, 9.0f }, { 21.0f, 12.0f }, { 38.0f, 12.0f }, { 38.0f, 33.0f }, { 7.0f, 33.0f } },
        2.0f);
    // A thin bar across the full width of the back at y = 17 stands for the top of the front flap.
    details.addRectangle (7.0f, 17.0f, 31.0f, 1.6f);
}

/** Back to the start: a bar and two heads pointing left. */
void rewind (juce::Path& body, juce::Path&)
{
    // The bar ends at x = 11.5, where the first head's tip starts, and the second head's tip sits
    // on the first head's base at x = 25, so the three parts touch in a row.
    body.addRoundedRectangle (7.0f, 10.0f, 4.5f, 21.0f, 1.0f);
    juce::Path heads;
    heads.addTriangle (11.5f, 20.5f, 25.0f, 10.0f, 25.0f, 31.0f);
    heads.addTriangle (25.0f, 20.5f, 39.0f, 10.0f, 39.0f, 31.0f);
    // Both heads are rounded together as one path before being added to the bar.
    body.addPath (heads.createPathWithRoundedCorners (1.5f));
}

void play (juce::Path& body, juce::Path&)
{
    juce::Path head;
    // The tip at y = 20.5 is midway between the base corners at 8 and 33, so the triangle points
    // straight right.
    head.addTriangle (15.0f, 8.0f, 36.0f, 20.5f, 15.0f, 33.0f);
    body = head.createPathWithRoundedCorners (2.5f);
}

void pause (juce::Path& body, juce::Path&)
{
    // Two 7.5-unit bars with a 6-unit gap between them, from 20.5 to 26.5.
    body.addRoundedRectangle (13.0f, 9.0f, 7.5f, 23.0f, 1.5f);
    body.addRoundedRectangle (26.5f, 9.0f, 7.5f, 23.0f, 1.5f);
}

void record (juce::Path& body, juce::Path&)
{
    body.addEllipse (11.0f, 8.0f, 25.0f, 25.0f);
}

/** The floppy disk with a brass note on its dark label: the recording saved
    as a file. */
void floppyWithNote (juce::Path& body, juce::Path& details)
{
    // floppy supplies the disk outline; its own details go to this scratch path and are replaced
    // below.
    juce::Path plainDetails;
    floppy (body, plainDetails);
    details.addRectangle (15.0f, 6.0f, 15.0f, 9.0f);
    // The label starts at 20 instead of floppy's 21, one unit taller, leaving room for the note.
    details.addRectangle (13.0f, 20.0f, 21.0f, 15.0f);
    // The flag applies to the whole path when filled, so the slot and the note's head, stem and
    // flag, which lie inside the shutter or label, are cut out of them rather than merged into
    // them.
    details.setUsingNonZeroWinding (false);
    details.addRectangle (25.0f, 7.5f, 3.0f, 6.0f);
    details.addEllipse (18.0f, 28.5f, 5.0f, 3.8f);
    details.addRectangle (21.8f, 22.0f, 1.3f, 8.5f);
    details.addRectangle (23.1f, 22.0f, 4.5f, 1.6f);
}

/** A wooden metronome with brass trim; when on, the pendulum has swung the
    other way and the case glows teal round its window. */
juce::Image metronome (int w, int h, bool on)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    // The smaller ratio keeps the 95 x 98 drawing's shape and fits it in the image; at 190 x 98, s
    // = min (2, 1) = 1, so the drawing fills only the left 95 pixels.
    const auto s = juce::jmin (w / 95.0f, h / 98.0f);
    g.addTransform (juce::AffineTransform::scale (s));

    const auto casing = polygon ({ { 38.0f, 6.0f }, { 57.0f, 6.0f }, { 76.0f, 86.0f }, { 19.0f, 86.0f } }, 4.0f);
    juce::Path foot;
    foot.addRoundedRectangle (14.0f, 84.0f, 67.0f, 9.0f, 2.5f);

    juce::Path whole (casing);
    whole.addPath (foot);
    // A teal glow when on; a transparent colour otherwise.
    lift (g, whole, on ? juce::Colour (0x8c40e0d8) : juce::Colours::transparentBlack, 3, 3);

    // The wood gradient runs across the casing, from x 20 to 76, darkening toward the right.
    juce::ColourGradient wood (juce::Colour (0xff7a4426), 20.0f, 0.0f, juce::Colour (0xff2a130a), 76.0f, 0.0f, false);
    wood.addColour (0.35, juce::Colour (0xff8f5632));
    g.setGradientFill (wood);
    g.fillPath (casing);
    g.setGradientFill (brass (foot.getBounds()));
    g.fillPath (foot);
    g.setColour (juce::Colour (0xff140b04));
    g.strokePath (casing, juce::PathStrokeType (1.2f));
    g.strokePath (foot, juce::PathStrokeType (1.0f));

    // The window: the scale behind the pendulum.
    const auto window = polygon ({ { 42.0f, 16.0f }, { 53.0f, 16.0f }, { 64.0f, 70.0f }, { 31.0f, 70.0f } }, 2.0f);
    g.setGradientFill (vertical (window.getBounds(), on ? juce::Colour (0xff1d6d70) : juce::Colour (0xffe9dfc8),
                                 on ? juce::Colour (0xff0b2e31) : juce::Colour (0xffb9a888)));
    g.fillPath (window);
    g.setColour ((on ? juce::Colour (0xff9cf1ea) : juce::Colour (0xff3a2a1a)).withAlpha (0.7f));
    // Nine ticks from y = 22 to 66 in steps of 5.5, centred on x = 47.5, the pivot's x.
    for (int i = 0; i < 9; ++i)
    {
        const auto y = 22.0f + i * 5.5f;
        g.fillRect (juce::Rectangle<float> (45.5f, y, 4.0f, 1.0f));
    }
    g.setGradientFill (brass (window.getBounds()));
    g.strokePath (window, juce::PathStrokeType (1.6f));

    // The pendulum, pivoted low in the window, with its sliding weight.
    const juce::Point<float> pivot (47.5f, 66.0f);
    // The pendulum turns 0.32 radians about the pivot, to one side when off and the other when on.
    const auto swing = on ? -0.32f : 0.32f;
    const auto turn = juce::AffineTransform::rotation (swing, pivot.x, pivot.y);
    juce::Path rod, weight;
    // Rod and weight are built upright, then turned by the same rotation, so the weight stays on
    // the rod.
    rod.addRoundedRectangle (pivot.x - 1.3f, 10.0f, 2.6f, pivot.y - 10.0f, 1.0f);
    weight.addRoundedRectangle (pivot.x - 5.5f, 28.0f, 11.0f, 8.0f, 2.0f);
    rod.applyTransform (turn);
    weight.applyTransform (turn);
    shadow (g, rod, juce::Colours::black.withAlpha (0.6f), 2, { 1, 1 });
    // The weight is filled with the rod's brass gradient, whose bounds come from the turned rod.
    g.setGradientFill (brass (rod.getBounds()));
    g.fillPath (rod);
    g.fillPath (weight);
    g.setColour (juce::Colour (0xff140b04));
    g.strokePath (weight, juce::PathStrokeType (0.8f));
    // The pivot cap is drawn last, covering the rod's lower end.
    g.setGradientFill (brass ({ pivot.x - 4.0f, pivot.y - 4.0f, 8.0f, 8.0f }));
    g.fillEllipse (pivot.x - 4.0f, pivot.y - 4.0f, 8.0f, 8.0f);
    return image;
}

// Adapts the bool form to the (w, h) signature used by the registration table.
template <bool on> juce::Image metronomeOf (int w, int h)
{
    return metronome (w, h, on);
}

/** A score sheet: a page with a turned corner, a title "ABC", staves and notes. */
juce::Image abcSheet (int w, int h)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    // The page is inset 14 units at each side, 8 at the top and 10 at the bottom.
    const juce::Rectangle<float> page (14.0f, 8.0f, w - 28.0f, h - 18.0f);
    // The top-right corner is cut 24 units along each edge, with sharp corners.
    const auto sheet = polygon ({ page.getTopLeft(),
                                  { page.getRight() - 24.0f, page.getY() },
                                  { page.getRight(), page.getY() + 24.0f },
                                  page.getBottomRight(),
                                  page.getBottomLeft() },
                                0.0f);
    shadow (g, sheet, juce::Colours::black.withAlpha (0.8f), 5, { 2, 4 });
    g.setGradientFill (vertical (page, juce::Colour (0xfff7f0df), juce::Colour (0xffdccfb3)));
    g.fillPath (sheet);
    // The triangle fills the cut corner in darker paper, drawn as the turned-down flap.
    juce::Path corner;
    corner.addTriangle (page.getRight() - 24.0f, page.getY(), page.getRight() - 24.0f, page.getY() + 24.0f,
                        page.getRight(), page.getY() + 24.0f);
    g.setColour (juce::Colour (0xffbfae8c));
    g.fillPath (corner);
    g.setColour (juce::Colour (0xff3a2a1a));
    g.strokePath (sheet, juce::PathStrokeType (1.0f));

    const auto ink = juce::Colour (0xff2a1d12);
    g.setColour (ink);
    g.setFont (font (4, 30.0f));
    // The title sits in the top 44 units of the page, less 6 at the top.
    g.drawText ("ABC", page.withHeight (44.0f).withTrimmedTop (6.0f), juce::Justification::centred);
    for (int staff = 0; staff < 3; ++staff)
    {
        const auto top = page.getY() + 54.0f + staff * 28.0f;
        for (int line = 0; line < 5; ++line)
            g.fillRect (juce::Rectangle<float> (page.getX() + 8.0f, top + line * 4.0f, page.getWidth() - 16.0f, 0.8f));
        for (int note = 0; note < 6; ++note)
        {
            const auto x = page.getX() + 18.0f + note * 16.0f;
            // The step (note * 5 + staff * 3) % 7 is 0 to 6, moving each head 2 units per step;
            // staff 1, note 2 gives 13 % 7 = 6, so y = top + 14.
            const auto y = top + 2.0f + ((note * 5 + staff * 3) % 7) * 2.0f;
            g.fillEllipse (x, y, 5.0f, 3.8f);
            // The stem rises from 1.5 below the head's top to 12 above it, at the head's right
            // side.
            g.fillRect (juce::Rectangle<float> (x + 4.2f, y - 12.0f, 0.9f, 13.5f));
        }
    }
    return image;
}

// Maps picture names to their drawers; pause has only a teal form, and record uses dim red for its
// normal form and red when pressed.
const Registration playerPicturesRegistrations[] = {
    { "open", pictogramOf<folder, Finish::brass> },
    { "open-pressed", pictogramOf<folder, Finish::teal> },
    { "rewind", pictogramOf<rewind, Finish::brass> },
    { "rewind-pressed", pictogramOf<rewind, Finish::teal> },
    { "play", pictogramOf<play, Finish::brass> },
    { "play-pressed", pictogramOf<play, Finish::teal> },
    { "pause", pictogramOf<pause, Finish::teal> },
    { "record", pictogramOf<record, Finish::dimRed> },
    { "record-pressed", pictogramOf<record, Finish::red> },
    { "save-recording", pictogramOf<floppyWithNote, Finish::brass> },
    { "save-recording-pressed", pictogramOf<floppyWithNote, Finish::teal> },
    { "metronome", metronomeOf<false> },
    { "metronome-on", metronomeOf<true> },
    { "abc-sheet", abcSheet },
};
} // namespace
} // namespace art
