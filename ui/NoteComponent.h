#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VornNoteEnumParameter;
class VornNoteParameter;
class VornParameterManager;

/** One key of a note keyboard: a push button standing for one item of a note
    list, lit while that item is the list's selected item.

    A press selects the item (the list's owner is told) and asks the engine to
    sound the item's note once through NEXT_NOTE, or to silence the chanter
    (NEXT_NOTE -2) when that note is the one sounding now (CURRENT_NOTE). The
    text is orange for the instrument's fundamental note (FONDAMENTAL), teal
    for an altered note (the item's mark), grey otherwise; altered notes are
    set in italics. What the key stands for is fixed at construction: the
    keyboard makes its keys anew when a list changes.

    The keyboard that makes a key sets its text and bounds. Message thread only.
*/
class NoteComponent : public juce::TextButton, public juce::ChangeListener
{
public:
    /** What NEXT_NOTE takes as a request to silence the chanter. */
    static constexpr int silenceRequest = -2;

    static constexpr juce::uint32 fundamentalTextColour = 0xffff8d10;
    static constexpr juce::uint32 alteredTextColour = 0xff7ec1c1;
    static constexpr juce::uint32 plainTextColour = 0xffcdc8c3;

    /** A key for the item of itemId in noteList; manager gives CURRENT_NOTE,
        NEXT_NOTE and FONDAMENTAL. Both must outlive the key. */
    NoteComponent (VornNoteEnumParameter& noteList, VornParameterManager& manager, int itemId);
    ~NoteComponent() override;

    int getItemId() const noexcept { return itemId; }
    /** The item's note is the fundamental (fixed at construction). */
    bool isFundamental() const noexcept { return fundamental; }
    /** The item is shown as altered (fixed at construction). */
    bool isAltered() const noexcept { return altered; }
    /** Font style flags of the text: italic for an altered note, else plain. */
    int getTextStyle() const noexcept { return altered ? juce::Font::italic : juce::Font::plain; }
    /** The text colour: fundamental first, then altered, then plain. */
    juce::Colour getTextColour() const noexcept;
    /** The font of the note's name: 0.6 of the key's height, at most the
        key's largest text height, in the text style. */
    juce::Font getTextFont() const;

    /** Selects the item and requests its note, or silence when it sounds already. */
    void clicked() override;
    void paintButton (juce::Graphics& g, bool mouseOver, bool down) override;
    /** Any message of the list: lit exactly while the item is selected, no notification. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void colourChanged() override { repaint(); }

protected:
    /** A key whose alteration shows only when showAlteration is true, with
        text at most maxFontHeight pixels high. */
    NoteComponent (VornNoteEnumParameter& noteList, VornParameterManager& manager, int itemId, bool showAlteration,
                   float maxFontHeight);

    /** Selects the item in the list (the owner is told when the selection
        changes) and returns the note sounding now (CURRENT_NOTE). */
    int selectItem();
    /** The item's note; 0 when the list no longer holds the item. */
    int getItemNote() const;
    /** NEXT_NOTE := note clamped to -2..127, calling its owner when it changes. */
    void requestNote (int note);

private:
    VornNoteEnumParameter& noteList;
    VornParameterManager& manager;
    const int itemId;
    VornNoteParameter& nextNote;
    bool fundamental = false;
    bool altered = false;
    const float maxFontHeight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteComponent)
};
