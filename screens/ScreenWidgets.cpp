/*
 * Makes the sound screens' widgets with the settings they share, and keeps a screen's children.
 * Each factory builds one widget, sets its look, adds its listener and binds it to a parameter key
 * through the manager. Some overloads build on others: the bound label on the unbound one, the
 * coloured text button on the plain one. ScreenChildren adds each child to the screen hidden, and
 * shows it unless a label, slider or editor is bound to a hidden parameter. It keeps each child
 * with fixed bounds for layOut, and on destruction detaches and deletes the children, first added
 * first.
 */
#include "screens/ScreenWidgets.h"

#include "params/VornNumericalParameter.h"
#include "params/VornParameter.h"
#include "ui/VornComboBox.h"
#include "ui/VornGroupComponent.h"
#include "ui/VornImageButton.h"
#include "ui/VornLabel.h"
#include "ui/VornLookAndFeel.h"
#include "ui/VornSlider.h"
#include "ui/VornTextButton.h"
#include "ui/VornTextEditor.h"

namespace ScreenWidgets
{
std::unique_ptr<VornLabel> label (const juce::String& name, const juce::String& textLabel, const LabelStyle& style)
{
    auto result = std::make_unique<VornLabel> (name, textLabel);
    result->setFont (juce::Font (style.height, juce::Font::plain));
    result->setFontStyle (style.fontStyle);
    result->setJustificationType (style.justification);
    // Neither a single nor a double click opens an editor, so the text changes only through code
    // or the bound parameter.
    result->setEditable (false, false, false);
    result->setShowParameterValue (style.showValue);
    return result;
}

std::unique_ptr<VornLabel> label (VornParameterManager& manager, const juce::String& name,
                                  const juce::String& textLabel, const juce::String& key, const LabelStyle& style)
{
    auto result = label (name, textLabel, style);
    // An empty key leaves the label as a plain caption.
    if (key.isNotEmpty())
        result->setParameter (key, manager);
    return result;
}

std::unique_ptr<VornSlider> knob (VornParameterManager& manager, const juce::String& name, const juce::String& key,
                                  juce::Slider::SliderStyle style, juce::Colour fill, juce::Slider::Listener* listener,
                                  std::optional<juce::Colour> outline)
{
    auto result = std::make_unique<VornSlider> (name);
    result->setSliderStyle (style);
    // With NoTextBox, the 80 x 20 text box size is never used.
    result->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    result->setColour (juce::Slider::rotarySliderFillColourId, fill);
    // Without an outline, the slider keeps its look-and-feel outline colour.
    if (outline.has_value())
        result->setColour (juce::Slider::rotarySliderOutlineColourId, *outline);
    result->addListener (listener);
    // Bound last, after style, colours and listener are set.
    result->setParameter (key, manager);
    return result;
}

std::unique_ptr<VornComboBox> comboBox (VornParameterManager& manager, const juce::String& name,
                                        const juce::String& key)
{
    auto result = std::make_unique<VornComboBox> (name);
    result->setEditableText (false);
    result->setJustificationType (juce::Justification::centredLeft);
    // An empty string, so the box shows nothing rather than a prompt while no item is selected.
    result->setTextWhenNothingSelected ({});
    result->setNoChoicesLabel ("_no_choices");
    result->setParameter (key, manager);
    return result;
}

std::unique_ptr<VornTextButton> textButton (VornParameterManager& manager, const juce::String& name,
                                            const juce::String& textLabel, const juce::String& key,
                                            const ButtonColours& colours, juce::Button::Listener* listener)
{
    // Passes an empty key so the plain overload does not bind. The binding comes at the end, after
    // the three colours below are set.
    auto result = textButton (manager, name, textLabel, {}, colours.on, listener);
    result->setColour (juce::TextButton::buttonColourId, colours.button);
    result->setColour (juce::TextButton::textColourOnId, colours.text);
    result->setColour (juce::TextButton::textColourOffId, colours.textOff);
    if (key.isNotEmpty())
        result->setParameter (key, manager);
    return result;
}

std::unique_ptr<VornTextButton> textButton (VornParameterManager& manager, const juce::String& name,
                                            const juce::String& textLabel, const juce::String& key,
                                            std::optional<juce::Colour> on, juce::Button::Listener* listener)
{
    // Created with empty text; the caption comes from setTextLabel.
    auto result = std::make_unique<VornTextButton> (name, juce::String());
    result->setTextLabel (textLabel);
    if (listener != nullptr)
        result->addListener (listener);
    if (on.has_value())
        result->setColour (juce::TextButton::buttonOnColourId, *on);
    if (key.isNotEmpty())
        result->setParameter (key, manager);
    return result;
}

ButtonPictures loudspeaker (juce::Colour normalOverlay, juce::Colour downOverlay)
{
    // Only the normal and down overlays vary by caller; the overlay on mouse-over is the same grey
    // for every loudspeaker.
    return { "PICTO_SON_ETEIND_png", "PICTO_SON_ALLUME_png", normalOverlay, juce::Colour (0xff808080), downOverlay };
}

ButtonPictures lamp()
{
    // One colour with zero alpha for all three states, so the lamp pictures show untinted.
    const juce::Colour clear (0x00808080);
    return { "louiotte_eteinte_42_41_png", "LOUPIOTTE_ALLUMEE_png", clear, clear, clear };
}

std::unique_ptr<VornImageButton> imageButton (VornParameterManager& manager, const juce::String& name,
                                              const juce::String& key, const ButtonPictures& pictures,
                                              juce::Button::Listener* listener)
{
    auto result = std::make_unique<VornImageButton> (name);
    const auto off = VornLookAndFeel::getEmbeddedImage (pictures.offPicture);
    const auto on = VornLookAndFeel::getEmbeddedImage (pictures.onPicture);
    // The normal and over states both use the off picture; only the down (on) state uses the on
    // picture, all at opacity 1.
    result->setImages (off, 1.0f, pictures.normalOverlay, off, 1.0f, pictures.overOverlay, on, 1.0f,
                       pictures.downOverlay);
    result->addListener (listener);
    result->setParameter (key, manager);
    return result;
}

std::unique_ptr<VornGroupComponent> group (const juce::String& name, const juce::String& textLabel,
                                           std::optional<juce::Colour> colour)
{
    auto result = std::make_unique<VornGroupComponent> (name, textLabel);
    // Without a colour, the group keeps its look-and-feel outline and title colours.
    if (colour.has_value())
    {
        result->setColour (juce::GroupComponent::outlineColourId, *colour);
        result->setColour (juce::GroupComponent::textColourId, *colour);
    }
    return result;
}
} // namespace ScreenWidgets

ScreenChildren::ScreenChildren (juce::Component& s)
    : screen (s)
{
}

ScreenChildren::~ScreenChildren()
{
    for (auto& child : children)
    {
        // Each child is detached before it is deleted, so the screen never keeps a pointer to a
        // deleted child. This runs in the order the children were added.
        screen.removeChildComponent (child.first.get());
        child.first.reset();
    }
}

namespace
{
/** Whether a label, knob or text editor is bound to a hidden parameter.
    Buttons and combo boxes take setVisible as a request and apply the hidden
    flag themselves; these would simply show. */
bool hiddenByItsParameter (juce::Component& child)
{
    // Stays nullptr for other widget types and for unbound widgets, and so counts as not hidden.
    VornParameter* parameter = nullptr;
    if (auto* label = dynamic_cast<VornLabel*> (&child))
        parameter = label->getParameter();
    else if (auto* slider = dynamic_cast<VornSlider*> (&child))
        parameter = slider->getParameter();
    else if (auto* editor = dynamic_cast<VornTextEditor*> (&child))
        parameter = editor->getParameter();
    return parameter != nullptr && parameter->isHidden();
}
} // namespace

void ScreenChildren::keep (std::unique_ptr<juce::Component> child, juce::Rectangle<int> bounds)
{
    // addChildComponent adds the child invisible and in front of those added before, so the vector
    // order below matches the stacking order.
    screen.addChildComponent (*child);
    // Buttons and combo boxes receive true here and decide for themselves; labels, sliders and
    // editors bound to a hidden parameter stay hidden.
    child->setVisible (!hiddenByItsParameter (*child));
    children.emplace_back (std::move (child), bounds);
}

void ScreenChildren::layOut()
{
    // The same stored bounds on every call, whatever the screen's current size.
    for (auto& [child, bounds] : children)
        child->setBounds (bounds);
}
