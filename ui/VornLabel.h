#pragma once

#include "ui/ParameterBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A text label that shows either a translated caption or the value of the
    parameter it is bound to by key.

    Unbound, it shows the translation of the text label it was made with.
    Binding takes the parameter's caption label in place of it (read once per
    binding). With value display on, a string parameter shows the translation
    of its value text, a bool parameter its translated caption while on and
    nothing while off, any other parameter its value text as it stands.

    It follows the parameter's hidden flag and the language, refreshing on
    every change message of either (one that keeps its place while hidden
    stays shown, empty); it never writes the parameter. Labels
    whose component name contains "Title" start in 0xff8a817a.
*/
class VornLabel : public juce::Label, public juce::ChangeListener
{
public:
    VornLabel (const juce::String& componentName, const juce::String& textLabel);
    ~VornLabel() override;

    /** Releases the bound parameter, then binds the one of key in manager (an
        empty key only releases: the label keeps its text and caption label). */
    void setParameter (const juce::String& key, VornParameterManager& manager);

    /** Value display on or off; refreshes when it changes. */
    void setShowParameterValue (bool shouldShowValue);
    bool isShowingParameterValue() const noexcept { return showValue; }

    /** The font style of VornLookAndFeel::getFont at the current font's height
        and flags (1 to 5 the embedded typefaces; others the framework font).
        Style 3 also colours the text 0xff87d0d0. */
    void setFontStyle (int style);
    int getFontStyle() const noexcept { return fontStyle; }

    /** Sets the text colour, whatever colour id is given. */
    void setColour (int colourId, juce::Colour colour);

    /** The translation label shown while value display is off. */
    const juce::String& getCaptionLabel() const noexcept { return captionLabel; }
    VornParameter* getParameter() const noexcept { return binding.get(); }

    /** Applies the hidden flag and shows the text again. */
    void refresh();

    /** Any source (the bound parameter or Translation): refresh. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

protected:
    /** End of construction: unbound, style 0, value display off, listening to
        Translation, the translated caption, the "Title" colour. */
    void initialise();

    /** While the bound parameter is hidden, the label stays where it is,
        showing nothing, rather than being hidden (whatever draws behind its
        text still shows). */
    void keepPlaceWhileHidden() noexcept { placeKeptWhileHidden = true; }

private:
    juce::String captionLabel;
    int fontStyle = 0;
    bool showValue = false;
    bool stringValue = false;
    bool boolValue = false;
    bool placeKeptWhileHidden = false;
    ParameterBinding binding { *this };
    TranslationFollower translation { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornLabel)
};
