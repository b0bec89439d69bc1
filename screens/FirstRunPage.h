#pragma once

#include "screens/ScreenWidgets.h"
#include "ui/FixedBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VornTextButton;

/** What the first-run overlays share: the plain wood behind them (1024 x 612,
    with the logo fitted into (16, 186, 220, 220) on the setup pages), drawn
    when the page shows, once per scale, and let go when it hides; their
    children, kept in their order with their bounds; and the big centred title
    and the continue button they make.

    A page covers the frame: it paints every pixel of the frame that it lies
    over, so it is opaque, and the frame and screens beneath are not painted
    while it shows. Message thread only.
*/
class FirstRunPage : public juce::Component, public juce::Button::Listener
{
public:
    enum class Logo
    {
        none,
        shown
    };

    ~FirstRunPage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    /** Draws the wood (and logo) of these pages, in design units. */
    static void drawBackground (juce::Graphics& g, Logo logo);

    /** How often the page's picture was drawn: once per scale while it shows. */
    int getBackgroundCompositions() const noexcept { return background.getCompositions(); }

protected:
    FirstRunPage (Logo logo, int width, int height);

    /** A title in the plain font of height 55.1, centred, font style 1. */
    static std::unique_ptr<VornLabel> pageTitle (VornParameterManager& manager, const juce::String& name,
                                                 const juce::String& textLabel);
    /** The continue button ("_continue"), listened to by this page. */
    std::unique_ptr<VornTextButton> continueButton (VornParameterManager& manager, const juce::String& name);

    ScreenChildren children { *this };

private:
    FixedBackground background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirstRunPage)
};
