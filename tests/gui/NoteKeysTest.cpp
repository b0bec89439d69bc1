// Note keys: what a press asks of the engine, how keys light, and the colours
// and slant of their texts.

#include "GuiFixtures.h"

#include "params/VornNoteEnumParameter.h"
#include "params/VornNoteParameter.h"
#include "ui/NoteChanterComponent.h"
#include "ui/VornChanterKeyboard.h"
#include "ui/VornSlider.h"

#include <gtest/gtest.h>

namespace cornavox::test
{
namespace
{
/** The parameters a key uses, each with a counting owner: NEXT_NOTE,
    CURRENT_NOTE, FONDAMENTAL (70) and the list TEST_NOTES with ids 1..n for
    the notes and marks given. */
struct KeyParameters
{
    // The list is filled before the counting owner is attached; tests also zero the count before
    // the step they measure.
    explicit KeyParameters (const std::vector<std::pair<int, int>>& notesAndMarks)
    {
        refillNotes (list(), notesAndMarks);
        for (auto* key : { "NEXT_NOTE", "CURRENT_NOTE", "FONDAMENTAL", "TEST_NOTES" })
            manager->requireParameter (key).setOwner (&owner);
    }

    VornNoteParameter& next() const { return manager->requireParameter<VornNoteParameter> ("NEXT_NOTE"); }
    VornNoteParameter& current() const { return manager->requireParameter<VornNoteParameter> ("CURRENT_NOTE"); }
    VornNoteEnumParameter& list() const { return manager->requireParameter<VornNoteEnumParameter> ("TEST_NOTES"); }

    std::unique_ptr<VornParameterManager> manager = noteKeyParameters ({ "TEST_NOTES" });
    OwnerProbe owner;
};

/** Pixels of image within 6 of colour in every channel. */
int pixelsNear (const juce::Image& image, juce::Colour colour)
{
    // Counts pixels within 6 of colour in each of red, green and blue and with alpha over 200; for
    // (200, 100, 50), the pixel (205, 96, 50) counts but (207, 100, 50) does not.
    int count = 0;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            auto p = pixels.getPixelColour (x, y);
            if (std::abs (p.getRed() - colour.getRed()) <= 6 && std::abs (p.getGreen() - colour.getGreen()) <= 6
                && std::abs (p.getBlue() - colour.getBlue()) <= 6 && p.getAlpha() > 200)
                ++count;
        }
    return count;
}
} // namespace

// The key is built on id 2, whose note is itemNote. A press asks NEXT_NOTE for that note, clamped
// to −2..127, or for −2 when the note is already sounding. If NEXT_NOTE already holds the value
// the press would write, nothing is written and its owner is not called.
TEST (NoteComponent, PressAsksForTheNoteOrForSilence)
{
    GuiModel model;
    struct
    {
        const char* description;
        int itemNote, sounding, nextBefore;
        int expectedNext, ownerCallsOfNext;
    } cases[] = {
        { "a silent note is requested", 74, 70, -1, 74, 1 },
        { "the sounding note asks for silence", 70, 70, -1, -2, 1 },
        { "a repeat before the engine took the request changes nothing", 70, 70, -2, -2, 0 },
        { "a note above 127 is requested as 127", 128, 70, -1, 127, 1 },
        { "a note below -2 is requested as -2", -7, 70, -1, -2, 1 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // The first item, 68, only fills id 1 so that the key under test is the second.
        KeyParameters p ({ { 68, 0 }, { c.itemNote, 0 } });
        p.current().setValue (c.sounding, true);
        p.next().setValue (c.nextBefore, true);
        NoteComponent key (p.list(), *p.manager, 2);

        // The count is zeroed after setup, so only the press and its delivered changes are
        // counted.
        p.owner.calls = 0;
        key.triggerClick();
        deliverChanges();

        EXPECT_EQ (p.next().getValue(), c.expectedNext);
        EXPECT_EQ (p.list().getSelectedId(), 2) << "the press selects its item";
        EXPECT_TRUE (key.getToggleState()) << "and lights";
        EXPECT_EQ (p.owner.calls, 1 + c.ownerCallsOfNext) << "the list's owner once, NEXT_NOTE's when it changed";
    }
}

// Keys follow a selection made on the list itself, but lighting a key writes no parameter, so the
// owner count stays 0.
TEST (NoteComponent, KeysLightWithASelectionMadeElsewhereWithoutTellingAnyOwner)
{
    GuiModel model;
    KeyParameters p ({ { 68, 0 }, { 70, 0 }, { 72, 0 } });
    p.list().selectId (1, true);
    NoteComponent first (p.list(), *p.manager, 1), third (p.list(), *p.manager, 3);
    EXPECT_TRUE (first.getToggleState());
    EXPECT_FALSE (third.getToggleState());

    p.owner.calls = 0;
    p.list().selectId (3, true);
    deliverChanges();
    EXPECT_FALSE (first.getToggleState());
    EXPECT_TRUE (third.getToggleState());
    EXPECT_EQ (p.owner.calls, 0);
}

// FONDAMENTAL is 70, so note 70 keeps the fundamental colour whatever its mark. Mark 1 otherwise
// gives the altered colour and italics. A chanter key ignores the mark off MIDI chanter mode, and
// the fundamental on a chanter key is not slanted.
TEST (NoteComponent, TextColourAndSlant)
{
    GuiEngine rig; // the keyboard that owns chanter keys needs an engine
    auto& chanterOn = VornParameterManager::requireGlobalParameter<VornBoolParameter> ("MIDI_CHANTER_ON");
    struct
    {
        const char* description;
        int note, mark;
        bool chanterKey, midiChanterOn;
        juce::uint32 colour;
        bool italic;
    } cases[] = {
        { "a plain note", 72, 0, false, false, NoteComponent::plainTextColour, false },
        { "an altered note", 72, 1, false, false, NoteComponent::alteredTextColour, true },
        { "the fundamental", 70, 0, false, false, NoteComponent::fundamentalTextColour, false },
        { "the fundamental, altered", 70, 1, false, false, NoteComponent::fundamentalTextColour, true },
        { "an altered chanter key off MIDI chanter mode", 72, 1, true, false, NoteComponent::plainTextColour, false },
        { "an altered chanter key in MIDI chanter mode", 72, 1, true, true, NoteComponent::alteredTextColour, true },
        { "the fundamental on a chanter key", 70, 1, true, false, NoteComponent::fundamentalTextColour, false },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // The global mode is set before the keyboard is built, so each case's keyboard starts in
        // it.
        chanterOn.setValue (c.midiChanterOn, true);
        KeyParameters p ({ { c.note, c.mark } });
        VornChanterKeyboard keyboard (rig.parameters(), "MIDI_CHANTER_IN_NOTE", "MIDI_CHANTER_OUT_NOTE",
                                      "CHANTER_SECOND_NOTE", *rig.engine);
        std::unique_ptr<NoteComponent> key;
        if (c.chanterKey)
            key = std::make_unique<NoteChanterComponent> (keyboard, 0, p.list(), *p.manager, 1);
        else
            key = std::make_unique<NoteComponent> (p.list(), *p.manager, 1);

        EXPECT_EQ (key->getTextColour().getARGB(), c.colour);
        EXPECT_EQ ((key->getTextStyle() & juce::Font::italic) != 0, c.italic);

        // The text is painted in that colour.
        key->setSize (90, 54);
        // The blank key's count of matching pixels is the baseline; "WWW" must add more than 10 of
        // them.
        const auto blank = pixelsNear (snapshotOf (*key), juce::Colour (c.colour));
        key->setButtonText ("WWW");
        EXPECT_GT (pixelsNear (snapshotOf (*key), juce::Colour (c.colour)), blank + 10);
    }
}

// Unlike a plain key, whose press on the sounding note asks for silence, a chanter key that is not
// yet selected asks for its sounding note again. A press on the already selected key takes the
// note away and hides the detune control, while the selection stays.
TEST (NoteChanterComponent, FirstPressReplaysASoundingNoteAndTheSecondTakesItAway)
{
    GuiEngine rig;
    VornParameterManager::requireGlobalParameter<VornBoolParameter> ("MIDI_CHANTER_ON").setValue (false, true);
    rig.get<VornBoolParameter> ("MIDI_CHANTER_ALTERATION").setValue (true, true);
    rig.get<VornParameter> ("MIDI_CHANTER_DETUNE").setHidden (false);
    deliverChanges();
    VornChanterKeyboard keyboard (rig.parameters(), "MIDI_CHANTER_IN_NOTE", "MIDI_CHANTER_OUT_NOTE",
                                  "CHANTER_SECOND_NOTE", *rig.engine);
    keyboard.setSize (1008, 464);
    // The keys come from whatever the engine put in CHANTER_NOTE; at least four are needed for key
    // 3 to exist.
    ASSERT_GT (keyboard.getNumKeys(), 3);

    auto& next = rig.get<VornNoteParameter> ("NEXT_NOTE");
    auto& chanterNotes = rig.get<VornNoteEnumParameter> ("CHANTER_NOTE");
    const int note = chanterNotes.getItemNote (3);
    // CURRENT_NOTE is set directly, without any key press, so key 3 is not yet the selected key.
    rig.get<VornNoteParameter> ("CURRENT_NOTE").setValue (note, true); // sounding, played from elsewhere
    next.setValue (-1, true);

    keyboard.getKey (3)->triggerClick();
    deliverChanges();
    EXPECT_EQ (next.getValue(), note) << "not the selected key: its note is asked for again";
    EXPECT_EQ (keyboard.getSelectedKeyIndex(), 3);
    EXPECT_TRUE (keyboard.getScaleSlider()->isVisible());

    keyboard.getKey (3)->triggerClick();
    deliverChanges();
    EXPECT_EQ (next.getValue(), -2) << "the selected key's sounding note is taken away";
    EXPECT_FALSE (keyboard.getScaleSlider()->isVisible());
    EXPECT_EQ (keyboard.getSelectedKeyIndex(), 3);
}
} // namespace cornavox::test
