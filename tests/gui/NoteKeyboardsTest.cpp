// Note keyboards: layouts from the list sizes, key texts in both views and
// tonalities, rebuilds when lists change, and the detune control beside the
// selected key.

#include "GuiFixtures.h"

#include "engine/VornChanterSource.h"
#include "params/NotationManager.h"
#include "params/VornNoteEnumParameter.h"
#include "params/VornNoteParameter.h"
#include "ui/VornChanterKeyboard.h"
#include "ui/VornKeyboard.h"
#include "ui/VornSlider.h"

#include <gtest/gtest.h>

namespace cornavox::test
{
namespace
{
// Gives count notes rising by one semitone from first, each with mark 0; notesFrom (68, 3) gives
// {68, 0}, {69, 0}, {70, 0}, and a count of zero or less gives an empty list.
std::vector<std::pair<int, int>> notesFrom (int first, int count)
{
    std::vector<std::pair<int, int>> notes;
    for (int i = 0; i < count; ++i)
        notes.push_back ({ first + i, 0 });
    return notes;
}

/** Two note lists, TEST_NOTES and TEST_SECOND, beside the parameters keys use. */
struct TwoLists
{
    // Both lists are looked up by key on each call instead of being held, so they always come from
    // the manager built below.
    VornNoteEnumParameter& notes() const { return manager->requireParameter<VornNoteEnumParameter> ("TEST_NOTES"); }
    VornNoteEnumParameter& second() const { return manager->requireParameter<VornNoteEnumParameter> ("TEST_SECOND"); }

    // Members are built in the order they are declared, so the model exists before
    // noteKeyParameters makes the manager.
    GuiModel model;
    std::unique_ptr<VornParameterManager> manager = noteKeyParameters ({ "TEST_NOTES", "TEST_SECOND" });
};

/** The engine with the harmony screen's chanter keyboard; MIDI chanter mode
    as given, its lists filled by the test. */
struct ChanterRig
{
    // The order matters: the mode, alteration and detune flag are set and delivered first, and
    // only then is the keyboard built, so it starts from those settled values.
    explicit ChanterRig (bool midiChanter)
    {
        chanterOn().setValue (midiChanter, true);
        alteration().setValue (true, true);
        engine.get<VornParameter> ("MIDI_CHANTER_DETUNE").setHidden (false);
        deliverChanges();
        keyboard
            = std::make_unique<VornChanterKeyboard> (engine.parameters(), "MIDI_CHANTER_IN_NOTE",
                                                     "MIDI_CHANTER_OUT_NOTE", "CHANTER_SECOND_NOTE", *engine.engine);
    }

    // MIDI_CHANTER_ON is a global parameter, not the engine's, so its value outlives a rig; each
    // rig therefore sets it in its constructor.
    static VornBoolParameter& chanterOn()
    {
        return VornParameterManager::requireGlobalParameter<VornBoolParameter> ("MIDI_CHANTER_ON");
    }
    VornBoolParameter& alteration() const { return engine.get<VornBoolParameter> ("MIDI_CHANTER_ALTERATION"); }
    VornNoteEnumParameter& list (const char* key) const { return engine.get<VornNoteEnumParameter> (key); }
    // The chanter's reference note, against which MIDI_BB3_EQUIV is set to shift the chanter's
    // tonality.
    int referenceNote() const { return engine.engine->getChanter().getReferenceNote(); }

    GuiEngine engine;
    std::unique_ptr<VornChanterKeyboard> keyboard;
};

// Expected key texts are built from the same note names the keys use, so these tests do not depend
// on the notation in force.
juce::String name (int note)
{
    return NotationManager::getNoteName (note);
}
} // namespace

// Keys step 100 pixels right and alternate rows: even keys at top 0, odd keys at top 50 (48 high)
// or 90 with a second list (88 high). Each key is 188 wide, so key 7 at 700 ends at 888, inside
// 900. Item ids are one-based: key i carries id i + 1.
TEST (VornKeyboard, LaysOutTwoInterleavedRowsAcross900Pixels)
{
    TwoLists lists;
    refillNotes (lists.notes(), notesFrom (68, 8));
    refillNotes (lists.second(), notesFrom (75, 8));

    VornKeyboard plain (*lists.manager, "TEST_NOTES", {});
    VornKeyboard withSecond (*lists.manager, "TEST_NOTES", "TEST_SECOND");
    ASSERT_EQ (plain.getNumKeys(), 8);
    ASSERT_EQ (withSecond.getNumKeys(), 8);
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (plain.getKey (i)->getBounds(), juce::Rectangle<int> (100 * i, i % 2 == 0 ? 0 : 50, 188, 48));
        EXPECT_EQ (plain.getKey (i)->getButtonText(), name (68 + i));
        EXPECT_EQ (plain.getKey (i)->getItemId(), i + 1);
        EXPECT_EQ (withSecond.getKey (i)->getBounds(), juce::Rectangle<int> (100 * i, i % 2 == 0 ? 0 : 90, 188, 88));
        EXPECT_EQ (withSecond.getKey (i)->getButtonText(), name (68 + i) + "\n(" + name (75 + i) + ")");
    }
}

// Only TEST_SECOND is filled here; TEST_NOTES stays as the manager made it, which the first check
// shows is empty.
TEST (VornKeyboard, RebuildsOnlyWhenAListsItemsChange)
{
    TwoLists lists;
    auto& notes = lists.notes();
    auto& second = lists.second();
    refillNotes (second, notesFrom (75, 3));

    VornKeyboard keyboard (*lists.manager, "TEST_NOTES", "TEST_SECOND");
    EXPECT_EQ (keyboard.getNumKeys(), 0) << "an empty list gives no keys";

    // The same three notes twice over still give three keys, not six.
    refillNotes (notes, notesFrom (68, 3));
    refillNotes (notes, notesFrom (68, 3));
    deliverChanges();
    ASSERT_EQ (keyboard.getNumKeys(), 3);
    auto* firstKey = keyboard.getKey (0);

    // Id 2 is the second item, so key 1 lights while key 0 stays the same object.
    notes.selectId (2, true);
    deliverChanges();
    EXPECT_EQ (keyboard.getKey (0), firstKey) << "a new selection keeps the keys";
    EXPECT_TRUE (keyboard.getKey (1)->getToggleState());

    // The second list's version now reaches the first list's: its new items
    // must show all the same.
    ASSERT_EQ (second.getListVersion() + 1, notes.getListVersion());
    refillNotes (second, notesFrom (80, 3));
    deliverChanges();
    EXPECT_EQ (keyboard.getKey (0)->getButtonText(), name (68) + "\n(" + name (80) + ")");
}

// Even key 2k sits at x = 10 + k × 116 (the pitch) and y = 204 + 2k × step. For key 8 that is x =
// 10 + 4 × 116 = 474 and y = 204 − 8 × 13 = 100. Odd key 1 sits 22 right of key 0: a quarter of
// width 90, rounded down.
TEST (VornChanterKeyboard, LayoutFromItsSize)
{
    ChanterRig rig (true);
    refillNotes (rig.list ("MIDI_CHANTER_IN_NOTE"), notesFrom (60, 9));
    refillNotes (rig.list ("MIDI_CHANTER_OUT_NOTE"), notesFrom (60, 9));
    deliverChanges();
    // Filled lists are not enough; keys appear only once setSize gives the keyboard room.
    EXPECT_EQ (rig.keyboard->getNumKeys(), 0) << "nothing is laid out before the keyboard has a size";

    rig.keyboard->setSize (600, 300);
    ASSERT_EQ (rig.keyboard->getNumKeys(), 9);
    const auto& layout = rig.keyboard->getLayout();
    EXPECT_EQ (layout.pitch, 116);
    EXPECT_EQ (layout.width, 90);
    EXPECT_EQ (layout.height, 38);
    EXPECT_EQ (layout.rise, 119);
    EXPECT_EQ (layout.step, -13);
    // The lower row starts at the bottom left; each odd key sits a quarter key
    // right of the even one before it and higher; the staircase rises by 13.
    EXPECT_EQ (rig.keyboard->getKey (0)->getBounds(), juce::Rectangle<int> (10, 204, 81, 54));
    EXPECT_EQ (rig.keyboard->getKey (1)->getBounds(), juce::Rectangle<int> (32, 136, 81, 54));
    EXPECT_EQ (rig.keyboard->getKey (2)->getBounds(), juce::Rectangle<int> (126, 178, 81, 54));
    EXPECT_EQ (rig.keyboard->getKey (8)->getBounds(), juce::Rectangle<int> (474, 100, 81, 54));
}

// With MIDI chanter mode off and the in list empty, CHANTER_NOTE's nine notes give the same step
// of −13 as nine in-list notes do in the layout test. Emptying that list then leaves no keys, and
// placing the sliders for key 0 must simply keep them hidden.
TEST (VornChanterKeyboard, WithoutAnInListTheKeysRiseByTheirOwnCount)
{
    ChanterRig rig (false);
    refillNotes (rig.list ("MIDI_CHANTER_IN_NOTE"), {});
    refillNotes (rig.list ("CHANTER_NOTE"), notesFrom (68, 9));
    deliverChanges();
    rig.keyboard->setSize (600, 300);
    ASSERT_EQ (rig.keyboard->getNumKeys(), 9);
    EXPECT_EQ (rig.keyboard->getLayout().step, -13);

    refillNotes (rig.list ("CHANTER_NOTE"), {});
    deliverChanges();
    EXPECT_EQ (rig.keyboard->getNumKeys(), 0) << "no keys, nothing laid out";
    rig.keyboard->placeDetuneSliders (0, true);
    EXPECT_FALSE (rig.keyboard->getScaleSlider()->isVisible()) << "no key to stand beside";
}

// MIDI_BB3_EQUIV at the reference note + 2 puts the chanter two semitones above the instrument. In
// the normal view, in note 69 reads as 67 on an instrument key, and out note 70 reads as 72 on a
// chanter key.
TEST (VornChanterKeyboard, KeyTextsWithTheChanterTwoSemitonesAboveTheInstrument)
{
    ChanterRig rig (true);
    rig.engine.get<VornNoteParameter> ("MIDI_BB3_EQUIV").setValue (rig.referenceNote() + 2, true);
    refillNotes (rig.list ("MIDI_CHANTER_IN_NOTE"), { { 69, 0 }, { 72, 0 } });
    refillNotes (rig.list ("MIDI_CHANTER_OUT_NOTE"), { { 70, 0 }, { 70, 0 } });
    deliverChanges();
    rig.keyboard->setSize (1008, 464);

    // The harmonised note stands in the expected second-voice texts; a chanter key shifts it up 2,
    // like the out note.
    const int harmony = rig.engine.engine->getChanter().fitNoteToScale (70);
    ASSERT_GE (harmony, 0) << "the test chanter harmonises its B";
    struct
    {
        bool secondVoice, chanterKey;
        juce::String first, second;
    } cases[] = {
        { false, false, name (67) + "\n>" + name (70), name (70) },
        { false, true, name (69) + "\n>" + name (72), name (72) },
        { true, false, name (70) + "\n(" + name (harmony) + ")", name (70) + "\n(" + name (harmony) + ")" },
        { true, true, name (72) + "\n(" + name (harmony + 2) + ")", name (72) + "\n(" + name (harmony + 2) + ")" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.secondVoice ? "second voice, " : "normal view, ")
                      + (c.chanterKey ? "chanter key" : "instrument key"));
        rig.keyboard->setSecondVoiceView (c.secondVoice);
        rig.keyboard->setChanterTonality (c.chanterKey);
        // Switching view or tonality rewrites the texts of the same two keys.
        ASSERT_EQ (rig.keyboard->getNumKeys(), 2);
        EXPECT_EQ (rig.keyboard->getKey (0)->getButtonText(), c.first);
        EXPECT_EQ (rig.keyboard->getKey (1)->getButtonText(), c.second) << "72 plays its own note";
    }

    // A note the chanter cannot harmonise shows "-" in brackets.
    refillNotes (rig.list ("MIDI_CHANTER_OUT_NOTE"), { { 5, 0 }, { 70, 0 } });
    deliverChanges();
    // The loop ended with the second voice and chanter key on, so out note 5 reads two semitones
    // up, as name (7), beside the bracketed dash.
    ASSERT_EQ (rig.engine.engine->getChanter().fitNoteToScale (5), -1);
    EXPECT_EQ (rig.keyboard->getKey (0)->getButtonText(), name (7) + "\n(-)");
}

// Off MIDI chanter mode the keys follow CHANTER_NOTE; on it they follow the in list. A refill of
// CHANTER_NOTE made while it is out of use still shows once the mode is switched off again.
TEST (VornChanterKeyboard, KeysFollowTheListsOfTheModeInForce)
{
    ChanterRig rig (false);
    refillNotes (rig.list ("CHANTER_NOTE"), notesFrom (68, 9));
    deliverChanges();
    rig.keyboard->setSize (1008, 464);
    EXPECT_EQ (rig.keyboard->getNumKeys(), 9);

    // Another instrument's notes replace the keys, ids and all.
    refillNotes (rig.list ("CHANTER_NOTE"), { { 70, 0 }, { 72, 0 }, { 74, 0 } });
    deliverChanges();
    ASSERT_EQ (rig.keyboard->getNumKeys(), 3);
    EXPECT_EQ (rig.keyboard->getKey (2)->getButtonText(), name (74));

    rig.chanterOn().setValue (true, true);
    deliverChanges();
    // (The MIDI mapper fills the in list anew for the mode.)
    auto& in = rig.list ("MIDI_CHANTER_IN_NOTE");
    // The in list must differ in size from the three keys just shown, or the next check could pass
    // without any rebuild.
    ASSERT_NE (in.getNumItems(), 3);
    ASSERT_EQ (rig.keyboard->getNumKeys(), in.getNumItems()) << "MIDI chanter mode takes the in list at once";
    EXPECT_EQ (rig.keyboard->getKey (0)->getItemId(), in.getItemId (0));
    auto* firstKey = rig.keyboard->getKey (0);
    refillNotes (rig.list ("CHANTER_NOTE"), notesFrom (68, 9));
    deliverChanges();
    EXPECT_EQ (rig.keyboard->getKey (0), firstKey) << "CHANTER_NOTE plays no part in MIDI chanter mode";

    rig.chanterOn().setValue (false, true);
    deliverChanges();
    // Nine keys: the refill made while MIDI chanter mode was on.
    EXPECT_EQ (rig.keyboard->getNumKeys(), 9);
}

// Selected ids are one-based, so id 3 puts the control at key 2. Id −1 selects nothing: the index
// reads 0 and the control hides. Alteration off hides it even with a key selected.
TEST (VornChanterKeyboard, DetuneControlFollowsTheOutListsSelection)
{
    ChanterRig rig (true);
    refillNotes (rig.list ("MIDI_CHANTER_IN_NOTE"), notesFrom (60, 9));
    refillNotes (rig.list ("MIDI_CHANTER_OUT_NOTE"), notesFrom (60, 9));
    deliverChanges();
    rig.keyboard->setSize (600, 300);
    auto& out = rig.list ("MIDI_CHANTER_OUT_NOTE");
    auto& slider = *rig.keyboard->getScaleSlider();

    struct
    {
        int selectedId;
        bool alteration;
        int expectedKey;
        bool shown;
    } cases[] = {
        { 3, true, 2, true },   { 6, true, 5, true }, { -1, true, 0, false },
        { 4, false, 3, false }, { 4, true, 3, true },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE ("id " + juce::String (c.selectedId) + (c.alteration ? ", alteration on" : ", alteration off"));
        rig.alteration().setValue (c.alteration, true);
        out.selectId (c.selectedId, true);
        deliverChanges();
        EXPECT_EQ (rig.keyboard->getSelectedKeyIndex(), c.expectedKey);
        EXPECT_EQ (slider.isVisible(), c.shown);
        EXPECT_FALSE (rig.keyboard->getSecondVoiceSlider()->isVisible());
        if (c.shown)
        {
            // Centred on its key, 10 pixels beyond its outer edge.
            auto key = rig.keyboard->getKey (c.expectedKey)->getBounds();
            // Key 2 lies at (126, 178, 81, 54), so the control centres at x = 166 and y = 232 + 10
            // = 242; odd keys, on the upper row, put it 10 above their top instead.
            EXPECT_EQ (slider.getBounds().getCentreX(), key.getCentreX());
            EXPECT_EQ (slider.getBounds().getCentreY(),
                       c.expectedKey % 2 == 0 ? key.getBottom() + 10 : key.getY() - 10);
        }
    }

    // The second-voice view shows its own control at the same key, alteration or not.
    rig.alteration().setValue (false, true);
    deliverChanges();
    rig.keyboard->setSecondVoiceView (true);
    EXPECT_TRUE (rig.keyboard->getSecondVoiceSlider()->isVisible());
    EXPECT_FALSE (rig.keyboard->getScaleSlider()->isVisible());
    // Index 3 is left over from the last case, which selected id 4.
    EXPECT_EQ (rig.keyboard->getSelectedKeyIndex(), 3) << "the control comes back beside the same key";

    // A hidden detune parameter keeps its control hidden; once the flag
    // clears, the control shows again only where the rules allow it.
    rig.keyboard->setSecondVoiceView (false);
    auto& detune = rig.engine.get<VornParameter> ("MIDI_CHANTER_DETUNE");
    for (bool alterationOn : { true, false })
    {
        SCOPED_TRACE (alterationOn ? "alteration on" : "alteration off");
        rig.alteration().setValue (alterationOn, true);
        detune.setHidden (true);
        deliverChanges();
        EXPECT_FALSE (rig.keyboard->getScaleSlider()->isVisible());
        detune.setHidden (false);
        deliverChanges();
        // The selection is still id 4, so only alteration decides whether the control comes back.
        EXPECT_EQ (rig.keyboard->getScaleSlider()->isVisible(), alterationOn);
    }
}
} // namespace cornavox::test
