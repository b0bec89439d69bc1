#pragma once

#include "ui/ThreeSlice.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <map>
#include <memory>

class KnobPainter;

/** The application's one look-and-feel: the embedded images and typefaces,
    the colour defaults, and the sizes of scroll bars, combo-box text and
    pop-up menu items. Widgets choose their drawing by component name.

    One shared instance, reference counted: the application acquires it right
    after the application-wide model and releases it once the window is gone;
    every widget that asks for a font style reads the shared instance, so it
    must exist while anything is painted. Message thread only.

    Buttons, labels, group boxes and knobs look the way their component name
    says (ButtonDrawing, LabelDrawing, KnobPainter); combo boxes, tabs, table
    headers, alert windows and the file chooser's header are drawn in the
    same style (DialogDrawing). Every text drawn here is fitted into its box
    by one rule (TextFit). Whatever is not drawn here is the framework's.

    Images that are missing from the embedded data decode to empty images, and
    drawing an empty image draws nothing.

    The framework caches the typeface it found for each font name. The
    instance forgets that cache when it is made and deleted; a font resolved
    between its construction and its installation as the default keeps the
    framework's typeface, so nothing should draw text in between.
*/
class VornLookAndFeel : public juce::LookAndFeel_V3
{
public:
    /** The fourteen images decoded at construction. */
    enum ImageId
    {
        menuButtonOff = 0, ///< "ButtonMenu" text buttons, not toggled (96 x 31)
        menuButtonOn, ///< "ButtonMenu" text buttons, toggled (96 x 31)
        buttonIdle, ///< other text buttons, neither toggled nor pressed (116 x 38)
        buttonPressed, ///< other text buttons while pressed (116 x 38)
        buttonOnBlue, ///< other text buttons toggled on (116 x 38)
        buttonOnRed, ///< "_red" buttons toggled on (90 x 38)
        smallScreen, ///< "_lcd" labels (102 x 28)
        knobBlue, ///< "_B" knobs (261 x 260)
        knobGreen, ///< "_G" knobs (261 x 260)
        knobOrange, ///< "_R" knobs (261 x 260)
        knobBrass, ///< "_N" knobs (414 x 414)
        knobPointer, ///< the pointer of every rotary knob (95 x 35)
        tabButtonOff, ///< "_tab" text buttons, not toggled (138 x 23)
        tabButtonOn, ///< "_tab" text buttons, toggled (127 x 24)
        numImages
    };

    /** The embedded resource name of each image, in ImageId order. */
    static const char* const imageResourceNames[numImages];

    /** Adds a reference; the first creates the shared instance. It does not
        become the default look-and-feel: the application installs it. */
    static void acquire();
    /** Drops a reference; the last deletes the shared instance. */
    static void release();
    /** The shared instance, or nullptr. */
    static VornLookAndFeel* getInstance() noexcept;

    VornLookAndFeel();
    ~VornLookAndFeel() override;

    /** A font in one of the five embedded typefaces: style 1 Voltaire, 2 Cuprum,
        3 VT323, 4 Roboto Slab Bold, 5 the clean display sans, at that height
        (the style flags are ignored). Any other style, and any style while no
        shared instance exists, gives the framework font of that height and
        style flags. */
    static juce::Font getFont (int style, float height, int styleFlags);

    /** The embedded typeface of a font style 1 to 5, or nullptr (other styles,
        or data that could not be decoded). */
    juce::Typeface::Ptr getTypeface (int style) const;

    /** An image decoded at construction (empty when its data is missing). */
    const juce::Image& getImage (ImageId id) const { return images[static_cast<size_t> (id)]; }

    /** An embedded image by resource name ("ECRAN_png"), decoded on first use
        and kept by the framework's image cache; empty when there is no such
        resource or it cannot be decoded. */
    static juce::Image getEmbeddedImage (const char* resourceName);

    /** An embedded image decoded on first use and kept by this instance for
        its lifetime, so later paints never decode it again (the framework's
        cache lets go of images nobody holds). Empty when there is no such
        resource. */
    const juce::Image& getKeptImage (const juce::String& resourceName);

    /** The button and display pictures sliced as widgets paint them. */
    ThreeSlice::Cache& getSliceCache() noexcept { return slices; }

    /** Every font without a typeface of its own is drawn in Cuprum, except the
        name "hiragino maru gothic pro", which keeps the framework's choice. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    /** 48 pixels while the application-wide TOUCH_SCREEN is on, else 18. */
    int getDefaultScrollbarWidth() override;

    /** The framework font of height min(box height x 0.8, 17). */
    juce::Font getComboBoxFont (juce::ComboBox& box) override;

    /** The framework font of height 24. */
    juce::Font getPopupMenuFont() override;

    /** Items 31 pixels high and as wide as their text plus twice that; a
        separator 50 wide and half the standard height (10 when it is below 1). */
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    /** The pop-up menu item height: the pop-up font's height x 1.3, rounded. */
    static int popupMenuItemHeight();

    /** A menu's window, as it opens: once closed, the windows beneath repaint
        where it lay (ClosedWindowRepaint). */
    void preparePopupMenuWindow (juce::Component& newWindow) override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    /** The "+" and "-" buttons of an increment-and-decrement slider: VornTextButtons
        named and labelled "+" and "-". */
    juce::Button* createSliderButton (juce::Slider& slider, bool isIncrement) override;
    void drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool highlighted, bool down) override;

    void drawLabel (juce::Graphics& g, juce::Label& label) override;
    void drawGroupComponentOutline (juce::Graphics& g, int width, int height, const juce::String& text,
                                    const juce::Justification& position, juce::GroupComponent& group) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position, float startAngle,
                           float endAngle, juce::Slider& slider) override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    /** The framework's tab shape, with the text or icon of drawTabButtonText. */
    void drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool highlighted, bool down) override;
    void drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool highlighted, bool down) override;
    void drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;

    /** A framework alert window with the title and message translated (the
        button texts as given). The alert background colour becomes dark grey
        for an information alert and red for any other, and stays so until
        the next alert; each window also keeps its own. Once closed, the
        windows beneath repaint where it lay (ClosedWindowRepaint). */
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    juce::AttributedString createFileChooserHeaderText (const juce::String& title,
                                                        const juce::String& instructions) override;

private:
    enum
    {
        numTypefaceSlots = 7
    };

    std::array<juce::Image, numImages> images;
    std::array<juce::Typeface::Ptr, numTypefaceSlots> typefaces;
    std::unique_ptr<KnobPainter> knobs;
    std::map<juce::String, juce::Image> keptImages;
    ThreeSlice::Cache slices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornLookAndFeel)
};
