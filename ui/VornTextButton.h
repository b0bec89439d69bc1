#pragma once

#include "ui/ParameterBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A text button whose text is a translation label, optionally bound by key
    to a bool parameter.

    Bound, it shows the parameter's translated caption (read again at every
    change of the parameter), its value as the toggle state, and follows its
    enabled and hidden flags; a click inverts the value and calls the
    parameter's owner once, and the toggle state follows when the change
    message comes back. Unbound, a click reaches only the button listeners.
    A press begins the parameter's gesture; the click ends it.

    Visibility is the remembered request: setVisible records what the screen
    wants, and the button shows only while that is true and the parameter is
    not hidden. Component names containing "ButtonMenu" get the menu colours.
*/
class VornTextButton : public juce::TextButton, public juce::ChangeListener
{
public:
    VornTextButton (const juce::String& componentName = {}, const juce::String& textLabel = {});
    ~VornTextButton() override;

    /** Start state for a button built in place: unbound, enabled, requested
        visible, listening to Translation, the translated text, the colours of
        its name. */
    void initialise();

    /** Stores the translation label; the text changes at once only when unbound. */
    void setTextLabel (const juce::String& label);
    const juce::String& getTextLabel() const noexcept { return textLabel; }

    /** The binding rule: release, empty key stops, look up, listen, show. */
    void setParameter (const juce::String& key, VornParameterManager& manager);
    VornParameter* getParameter() const noexcept { return binding.get(); }

    /** How far the text may be narrowed (its horizontal scale, as a
        juce::Label's) before it is made smaller; 0, the default, leaves it to
        the window's rule (TextFit::narrowest). */
    void setMinimumHorizontalScale (float scale);
    float getMinimumHorizontalScale() const noexcept { return minimumHorizontalScale; }

    /** Only juce::TextButton::buttonOnColourId is applied; other ids are ignored. */
    void setColour (int colourId, juce::Colour colour);

    /** Records the request; shown only while it is true and the parameter is not hidden. */
    void setVisible (bool shouldBeVisible) override;
    bool isVisibilityRequested() const noexcept { return requestedVisible; }

    /** Re-translates the text and re-reads the toggle state. */
    void refresh();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void clicked() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    juce::String textLabel;
    bool seenEnabled = true;
    bool requestedVisible = true;
    float minimumHorizontalScale = 0.0f;
    ParameterBinding binding { *this };
    TranslationFollower translation { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornTextButton)
};
