#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VnMainFrame;
class VornSource;

/** The program's one window, titled "Cornavox - Tollstead": JUCE's own title
    bar over a plain content holder, which holds the main frame (a fixed
    1024 x 612 design) scaled evenly to the window and centred. Opens at an
    outer size of 1024 x 640, centred on the main display. Its close button
    quits the application without asking.

    Made last at start-up and deleted first at shut-down, so that the frame and
    every widget in it go while everything they are bound to still exists.
*/
class MainAppWindow : public juce::DocumentWindow
{
public:
    /** The design size of the frame and the window's outer size at scale 1. */
    static constexpr int frameWidth = 1024, frameHeight = 612, windowHeight = 640;

    /** CT: builds the frame on engine and its parameters, and shows the window. */
    explicit MainAppWindow (VornSource& engine);
    ~MainAppWindow() override;

    void resized() override;
    void closeButtonPressed() override;

    VnMainFrame& getFrame() const noexcept { return *frame; }

    /** Scales frame by s = min (outerWidth / 1024, outerHeight / 640) and moves
        it so that it is centred (in its unscaled units); within 0.001 of 1 it
        is not scaled and stays at (0, 0). A width or height of 0 leaves it as
        it is. */
    static void placeFrame (juce::Component& frame, int outerWidth, int outerHeight);

private:
    /** Prints, once, how long after the process started the first frame was
        painted: after the children, since the screens make their drawings at
        their first paint. */
    void paintOverChildren (juce::Graphics& g) override;

    std::unique_ptr<VnMainFrame> frame;
    bool painted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainAppWindow)
};
