#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class VornComboBox;
class VornGroupComponent;
class VornImageButton;
class VornLabel;
class VornParameterManager;
class VornSlider;
class VornTextButton;

/** The widgets of the sound screens, made with the settings those screens
    share, and the list of a screen's children in their fixed order.

    A screen calls these in the order of its children (their stacking order),
    gives each its bounds once, and lets ScreenChildren add, place and delete
    them. Message thread only.
*/
/** The colours the screens name again and again: the red and green of their
    buttons and knobs, the pale fill of their groups, the amber of a lit command. */
namespace ScreenColours
{
inline const juce::Colour red { 0xffff0000 }, green { 0xff008000 }, box { 0xfff0ffff }, amber { 0xffffa100 };
} // namespace ScreenColours

namespace ScreenWidgets
{
/** How a label shows: a title (font style 0, its caption) or a display
    (font style 3, its parameter's value). */
struct LabelStyle
{
    int fontStyle;
    bool showValue;
    float height;
    juce::Justification justification;
};

inline LabelStyle title (float height, juce::Justification justification = juce::Justification::centred)
{
    return { 0, false, height, justification };
}

inline LabelStyle display (float height, juce::Justification justification = juce::Justification::centred)
{
    return { 3, true, height, justification };
}

/** A label of textLabel in the framework font of the style's height, then the
    style's font style; not editable; unbound. */
std::unique_ptr<VornLabel> label (const juce::String& name, const juce::String& textLabel, const LabelStyle& style);

/** The same label, bound to key unless it is empty. */
std::unique_ptr<VornLabel> label (VornParameterManager& manager, const juce::String& name,
                                  const juce::String& textLabel, const juce::String& key, const LabelStyle& style);

/** A knob of the given slider style without a text box, its fill colour (and
    outline colour when given), listened to by listener, bound to key. */
std::unique_ptr<VornSlider> knob (VornParameterManager& manager, const juce::String& name, const juce::String& key,
                                  juce::Slider::SliderStyle style, juce::Colour fill, juce::Slider::Listener* listener,
                                  std::optional<juce::Colour> outline = {});

/** A drop-down, not editable, centred left, empty while nothing is selected,
    "(no choices)" without items (in the interface's language), bound to key. */
std::unique_ptr<VornComboBox> comboBox (VornParameterManager& manager, const juce::String& name,
                                        const juce::String& key);

/** The text buttons' colours of a sound screen; the button applies what it takes. */
struct ButtonColours
{
    juce::Colour button, text, textOff;
    std::optional<juce::Colour> on;
};

/** A text button of textLabel with these colours, listened to by listener,
    bound to key unless it is empty. */
std::unique_ptr<VornTextButton> textButton (VornParameterManager& manager, const juce::String& name,
                                            const juce::String& textLabel, const juce::String& key,
                                            const ButtonColours& colours, juce::Button::Listener* listener);

/** The pictures and overlays of an image button: the normal and over picture,
    the down (on) picture, and the three overlay colours. */
struct ButtonPictures
{
    const char* offPicture;
    const char* onPicture;
    juce::Colour normalOverlay, overOverlay, downOverlay;
};

/** The drone loudspeaker: grey when off, lit when on. */
ButtonPictures loudspeaker (juce::Colour normalOverlay, juce::Colour downOverlay);
/** The amber lamp. */
ButtonPictures lamp();

/** A text button of textLabel in the look-and-feel's colours but for the
    on colour when given, listened to by listener (unless nullptr), bound to
    key unless it is empty. */
std::unique_ptr<VornTextButton> textButton (VornParameterManager& manager, const juce::String& name,
                                            const juce::String& textLabel, const juce::String& key,
                                            std::optional<juce::Colour> on, juce::Button::Listener* listener);

/** An image button of these pictures at full opacity, listened to by
    listener, bound to key. */
std::unique_ptr<VornImageButton> imageButton (VornParameterManager& manager, const juce::String& name,
                                              const juce::String& key, const ButtonPictures& pictures,
                                              juce::Button::Listener* listener);

/** A group box titled textLabel, its outline and title in colour when given. */
std::unique_ptr<VornGroupComponent> group (const juce::String& name, const juce::String& textLabel,
                                           std::optional<juce::Colour> colour = {});
} // namespace ScreenWidgets

/** A screen's children in the order they were added, which is their order
    from back to front, with the bounds each one keeps. Deleted in that order. */
class ScreenChildren
{
public:
    explicit ScreenChildren (juce::Component& screen);
    ~ScreenChildren();

    /** Adds child to the screen, visible unless it is a label or knob bound to
        a hidden parameter, and keeps it with its bounds. */
    template <typename ChildType> ChildType& add (std::unique_ptr<ChildType> child, juce::Rectangle<int> bounds)
    {
        auto& result = *child;
        keep (std::move (child), bounds);
        return result;
    }

    /** Gives every child its bounds. */
    void layOut();

    int size() const noexcept { return (int)children.size(); }
    juce::Component& operator[] (int index) const { return *children[(size_t)index].first; }

private:
    void keep (std::unique_ptr<juce::Component> child, juce::Rectangle<int> bounds);

    juce::Component& screen;
    std::vector<std::pair<std::unique_ptr<juce::Component>, juce::Rectangle<int>>> children;

    JUCE_DECLARE_NON_COPYABLE (ScreenChildren)
};
