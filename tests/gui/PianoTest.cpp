// The on-screen piano: the span of its note list, the key width from its first
// area and the C names in the current notation. (A press needs a window:
// the application's smoke test plays a key.)

#include "GuiFixtures.h"

#include "params/VornNoteEnumParameter.h"
#include "ui/VornPianoComponent.h"

#include <gtest/gtest.h>

namespace cornavox::test
{
namespace
{
/** A piano in a 1024 x 494 parent with the bounds the piano screen gives it,
    bound to the list TEST_NOTES of its own manager. */
struct PianoRig
{
    explicit PianoRig (const std::vector<int>& notes, juce::Rectangle<int> area = { 0, 16, 1024, 478 })
    {
        setNotes (notes);
        parent.setSize (1024, 494);
        parent.addAndMakeVisible (piano);
        piano.setParameter ("TEST_NOTES", *manager);
        piano.setBounds (area);
    }

    void setNotes (const std::vector<int>& notes)
    {
        std::vector<std::pair<int, int>> items;
        for (int note : notes)
            items.push_back ({ note, 0 });
        refillNotes (manager->requireParameter<VornNoteEnumParameter> ("TEST_NOTES"), items);
    }

    static std::vector<int> span (int lowest, int highest)
    {
        std::vector<int> notes;
        for (int n = lowest; n <= highest; ++n)
            notes.push_back (n);
        return notes;
    }

    GuiModel model;
    std::unique_ptr<VornParameterManager> manager = noteKeyParameters ({ "TEST_NOTES" });
    juce::MidiKeyboardState state;
    juce::Component parent;
    VornPianoComponent piano { state, juce::MidiKeyboardComponent::horizontalKeyboard };
};
} // namespace

TEST (VornPianoComponent, SpanAndKeysFillTheFirstArea)
{
    struct
    {
        const char* description;
        std::vector<int> notes;
        juce::Rectangle<int> area;
        int lowest, highest, whiteKeys, keyWidth;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { "G to A: 80-pixel keys, centred",
          PianoRig::span (67, 81),
          { 0, 16, 1024, 478 },
          67,
          81,
          9,
          80,
          { 152, 8, 720, 478 } },
        { "black ends widen to white keys", { 82, 66, 70 }, { 0, 16, 1024, 478 }, 65, 83, 11, 80, { 72, 8, 880, 478 } },
        { "20 white keys share 1024 pixels",
          PianoRig::span (60, 93),
          { 0, 16, 1024, 478 },
          60,
          93,
          20,
          51,
          { 2, 8, 1020, 478 } },
        { "keys stay at least a pixel wide",
          PianoRig::span (0, 127),
          { 0, 0, 40, 100 },
          0,
          127,
          75,
          1,
          { 475, 197, 75, 100 } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        PianoRig rig (c.notes, c.area);
        EXPECT_EQ (rig.piano.getRangeStart(), c.lowest);
        EXPECT_EQ (rig.piano.getRangeEnd(), c.highest);
        EXPECT_EQ (rig.piano.getWhiteKeyCount(), c.whiteKeys);
        EXPECT_EQ (rig.piano.getKeyWidth(), (float)c.keyWidth);
        EXPECT_EQ (rig.piano.getBounds(), c.bounds);

        // Later bounds from the parent give way to the same centred size.
        rig.piano.setBounds (c.area);
        EXPECT_EQ (rig.piano.getBounds(), c.bounds);
    }
}

TEST (VornPianoComponent, FollowsTheListsItemsAndKeepsItsSpanWithoutAny)
{
    PianoRig rig (PianoRig::span (67, 81));
    rig.setNotes (PianoRig::span (60, 93));
    EXPECT_EQ (rig.piano.getRangeStart(), 60);
    EXPECT_EQ (rig.piano.getBounds(), juce::Rectangle<int> (2, 8, 1020, 478)) << "a wider chanter narrows the keys";

    rig.setNotes ({});
    EXPECT_EQ (rig.piano.getRangeStart(), 60);
    EXPECT_EQ (rig.piano.getRangeEnd(), 93);
    EXPECT_EQ (rig.piano.getKeyWidth(), 51.0f);
    EXPECT_EQ (rig.piano.getBounds(), juce::Rectangle<int> (2, 8, 1020, 478)) << "an empty list keeps the span";

    // A piano that never had notes keeps the framework's span until it gets some.
    PianoRig empty ({});
    EXPECT_EQ (empty.piano.getWhiteKeyCount(), -1);
    EXPECT_EQ (empty.piano.getBounds(), juce::Rectangle<int> (0, 16, 1024, 478));
    empty.setNotes (PianoRig::span (67, 81));
    EXPECT_EQ (empty.piano.getBounds(), juce::Rectangle<int> (152, 8, 720, 478));
}

TEST (VornPianoComponent, CKeysAreNamedInTheCurrentNotation)
{
    PianoRig rig (PianoRig::span (55, 81));
    EXPECT_EQ (rig.piano.getWhiteNoteText (60), "C3");
    EXPECT_EQ (rig.piano.getWhiteNoteText (72), "C4");
    EXPECT_EQ (rig.piano.getWhiteNoteText (62), "");
    EXPECT_EQ (rig.piano.getWhiteNoteText (67), "");

    auto& notation = VornParameterManager::requireGlobalParameter<VornEnumParameter> ("NOTATION");
    notation.selectId (2, false);
    deliverChanges();
    EXPECT_EQ (rig.piano.getWhiteNoteText (60), "Do3");
}
} // namespace cornavox::test
