#pragma once

#include "screens/ScreenWidgets.h"
#include "ui/FixedBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class VnMainFrame;
class VornEnumParameter;
class VornParameterManager;
class VornSource;
class VornTextButton;

/** Screen 2, effects: the whole effect chain as a row of pedal cards. The
    upper band holds the chanter's equaliser, reverb, delay, vibrato, humanize
    and valve noise; the lower band the drones' equaliser and reverb and, on
    the right, the effects on the mix (output gain, spreader, flanger).

    Every setting is a bound widget; each effect has a lamp and a lever switch
    on its on/off parameter. The screen's own code is the tap button, which
    taps the delay's tempo in and shows only while DELAY_LIST holds "_custom"
    (item 4), and the import button, which opens the preset chooser to copy
    another preset's effects. The cards, ornaments and the gain's lamp are
    composed into a background picture once per scale, which paint copies.
    Message thread only.
*/
class StudioPanel : public juce::Component,
                    public juce::ChangeListener,
                    public juce::Button::Listener,
                    public juce::Slider::Listener
{
public:
    static constexpr int width = 1024, height = 502, numChildren = 88;

    StudioPanel (VornParameterManager& manager, VornSource& engine, VnMainFrame& frame);
    ~StudioPanel() override;

    /** Child number (1 to 88, the order of creation and stacking). */
    juce::Component& getChild (int number) const { return children[number - 1]; }
    VornTextButton& getTapButton() const noexcept { return *tapButton; }
    VornTextButton& getImportButton() const noexcept { return *importButton; }

    /** The background as last composed, at the scale last painted (1024 x 563
        at scale 1; the screen shows its top 502 rows); empty before a paint. */
    const juce::Image& getBackground() const noexcept { return background.getComposed(); }
    /** How often the background was composed: once for the screen's life at
        each scale it is painted at. */
    int getBackgroundCompositions() const noexcept { return background.getCompositions(); }

    /** An effect card as the background shows it: its picture, drawn over area. */
    struct CardPicture
    {
        juce::Image picture;
        juce::Rectangle<float> area;
    };
    /** The effect cards in the order they are drawn, back to front: a card
        covers those before it. Every caption stands on one card, clear of
        the cards over it. */
    static std::vector<CardPicture> getCards();

    /** DELAY_LIST changed: the tap button shows while it holds "_custom". */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    /** Tap: one tap of the delay's tap tempo; import: the preset chooser in mode 2. */
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider*) override { }
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void addChildren (VornParameterManager& manager);
    void showTapButton();
    static void composeBackground (juce::Graphics& g);

    VornSource& engine;
    VnMainFrame& frame;
    VornEnumParameter* delayList = nullptr;
    FixedBackground background;

    ScreenChildren children { *this };
    VornTextButton* tapButton = nullptr;
    VornTextButton* importButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StudioPanel)
};
