/*
 * A shared look-and-feel, held in a SharedSingleton through acquire and release, that loads the
 * embedded images and typefaces once, sets the colour scheme and hands most drawing to helper
 * painters (ButtonDrawing, LabelDrawing, DialogDrawing, KnobPainter). The static getFont and
 * getInstance read the shared instance, so fonts fall back to the framework font while none
 * exists. Font lookups go to the slot-2 typeface except for one named font, and alert and popup
 * menu windows are registered with ClosedWindowRepaint. Construction and destruction both clear
 * the framework's typeface cache so the rule of the look-and-feel in use applies.
 */
#include "ui/VornLookAndFeel.h"

#include "params/SharedSingleton.h"
#include "params/Translation.h"
#include "params/VornBoolParameter.h"
#include "params/VornParameterManager.h"
#include "ui/ButtonDrawing.h"
#include "ui/ClosedWindowRepaint.h"
#include "ui/DialogDrawing.h"
#include "ui/KnobPainter.h"
#include "ui/LabelDrawing.h"
#include "ui/VornTextButton.h"

#include "UiResources.h"

#include <cmath>

namespace
{
// The one instance behind acquire, release and getInstance.
SharedSingleton<VornLookAndFeel> shared;

// Menu font and item height both derive from this, so they stay in step.
constexpr float popupMenuFontHeight = 24.0f;

/** The bytes of an embedded resource, or nullptr with size 0 when it is missing. */
const char* embeddedData (const char* resourceName, int& size)
{
    // Zeroed first so the caller sees 0 on every path that finds nothing.
    size = 0;
    auto* data = UiResources::getNamedResource (resourceName, size);
    // A missing resource and a non-positive size both count as absent.
    if (data == nullptr || size <= 0)
    {
        size = 0;
        return nullptr;
    }
    return data;
}

juce::Typeface::Ptr embeddedTypeface (const char* resourceName)
{
    int size = 0;
    if (auto* data = embeddedData (resourceName, size))
        return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
    return nullptr;
}
} // namespace

// Entry i fills images[i] in the constructor, so the order of this table fixes each image's index.
const char* const VornLookAndFeel::imageResourceNames[numImages] = {
    "BOUTON_MENU_NORMAL_96X31_png",       "BOUTON_MENU_SELECTIONNE_96X31_png",
    "BOUTON_niveau_02_NORMAL_109X31_png", "BOUTON_niveau_02_SELECTIONNE_109X31_png",
    "BOUTON_ON_BLEU_109X31_png",          "BOUTON_ON_ROUGE_96X31_png",
    "PETIT_ECRAN_01_102X28_png",          "BOUTON_ROTATIF_BLEU_62X62HALO_png",
    "BOUTON_ROTATIF_VERT_55X55HALO_png",  "BOUTON_ROTATIF_ORANGE_55X55HALO_png",
    "BOUTON_ROTATIF_PEDALES_png",         "CURSEUROMBRE_png",
    "BOUTON_TONALITE_DESACTIVE_png",      "BOUTON_TONALITE_ACTIVE_png",
};

void VornLookAndFeel::acquire()
{
    shared.acquire ([] { return new VornLookAndFeel(); });
}

void VornLookAndFeel::release()
{
    shared.release();
}

VornLookAndFeel* VornLookAndFeel::getInstance() noexcept
{
    return shared.get();
}

VornLookAndFeel::VornLookAndFeel()
    : knobs (std::make_unique<KnobPainter>())
{
    // A missing image resource leaves an empty juce::Image in its slot rather than failing.
    for (size_t i = 0; i < images.size(); ++i)
        images[i] = getEmbeddedImage (imageResourceNames[i]);

    // Slots 1 to 5 are the font styles of getFont; a missing font resource leaves its slot null,
    // and that style then falls back to the framework font.
    typefaces[1] = embeddedTypeface ("VoltaireRegular_ttf");
    typefaces[3] = embeddedTypeface ("VT323Regular_ttf");
    typefaces[2] = embeddedTypeface ("CuprumRegular_ttf");
    typefaces[4] = embeddedTypeface ("RobotoSlabBold_ttf");
    typefaces[5] = embeddedTypeface ("QuicksandMedium_ttf");

    // One text colour serves buttons, labels, file chooser titles, alert text and editor
    // highlight.
    const juce::Colour text (0xffcdc8c3);
    setColour (juce::TextButton::textColourOnId, text);
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::Label::textColourId, text);
    setColour (juce::FileChooserDialogBox::titleTextColourId, text);
    // Each new alert window replaces this background with the colour for its icon type.
    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xffff0000));
    setColour (juce::AlertWindow::textColourId, text);
    setColour (juce::ComboBox::buttonColourId, juce::Colour (0xff696969));
    setColour (juce::ListBox::outlineColourId, juce::Colour (0xffbebebe));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xffbebebe));
    setColour (juce::TextEditor::highlightColourId, text);
    setColour (juce::TextEditor::textColourId, juce::Colour (0xff696969));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xff4c4847));

    // The framework caches the typeface it found for each font name; forget
    // what an earlier look-and-feel chose, so the typeface rule applies.
    juce::Typeface::clearTypefaceCache();
}

VornLookAndFeel::~VornLookAndFeel()
{
    // Fonts looked up from now on follow whichever look-and-feel is default.
    juce::Typeface::clearTypefaceCache();
}

// With no shared instance, or no typeface for the style, the result is the framework font at
// height with styleFlags; otherwise the embedded typeface at height, where styleFlags play no
// part. Example: style 0 always gives the framework font.
juce::Font VornLookAndFeel::getFont (int style, float height, int styleFlags)
{
    if (auto* instance = getInstance())
        if (auto typeface = instance->getTypeface (style))
            return juce::Font (typeface).withHeight (height);
    return juce::Font (height, styleFlags);
}

// style indexes typefaces directly, so style n returns the face loaded into slot n, or null when
// its resource was missing.
juce::Typeface::Ptr VornLookAndFeel::getTypeface (int style) const
{
    // Slot 0 and slot 6 are never filled.
    if (style < 1 || style > 5)
        return nullptr;
    return typefaces[static_cast<size_t> (style)];
}

juce::Image VornLookAndFeel::getEmbeddedImage (const char* resourceName)
{
    int size = 0;
    if (auto* data = embeddedData (resourceName, size))
        return juce::ImageCache::getFromMemory (data, size);
    return {};
}

const juce::Image& VornLookAndFeel::getKeptImage (const juce::String& resourceName)
{
    // Each name is loaded once and kept; a missing resource is kept too, as an empty image, and
    // that is what later calls get.
    auto found = keptImages.find (resourceName);
    if (found == keptImages.end())
        found = keptImages.emplace (resourceName, getEmbeddedImage (resourceName.toRawUTF8())).first;
    return found->second;
}

juce::Typeface::Ptr VornLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Every font but the one named "hiragino maru gothic pro" takes the slot-2 typeface when it
    // loaded; that name, or an empty slot 2, goes to the framework's own lookup.
    if (font.getTypefaceName() != "hiragino maru gothic pro")
        if (auto cuprum = getTypeface (2))
            return cuprum;
    return LookAndFeel_V3::getTypefaceForFont (font);
}

int VornLookAndFeel::getDefaultScrollbarWidth()
{
    // The global TOUCH_SCREEN flag widens scrollbars from 18 to 48 pixels; a missing or non-bool
    // parameter counts as off.
    auto* touchScreen = dynamic_cast<VornBoolParameter*> (VornParameterManager::getGlobalParameter ("TOUCH_SCREEN"));
    return touchScreen != nullptr && touchScreen->getValue() ? 48 : 18;
}

juce::Font VornLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // A 30-pixel box gives min(24, 17) = 17; a 15-pixel box gives 12.
    return juce::Font (juce::jmin (static_cast<float> (box.getHeight()) * 0.8f, 17.0f));
}

juce::Font VornLookAndFeel::getPopupMenuFont()
{
    return juce::Font (popupMenuFontHeight);
}

int VornLookAndFeel::popupMenuItemHeight()
{
    // 24 * 1.3 = 31.2, rounded to 31.
    return juce::roundToInt (popupMenuFontHeight * 1.3f);
}

void VornLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                 int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // Separators take half the standard height, 15 from 30, or 10 when no standard height is
        // given.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    idealHeight = popupMenuItemHeight();
    // Text width rounded up plus two item heights of margin: text 100.2 wide gives 101 + 2 * 31 =
    // 163.
    idealWidth = static_cast<int> (std::ceil (getPopupMenuFont().getStringWidthFloat (text))) + idealHeight * 2;
}

void VornLookAndFeel::preparePopupMenuWindow (juce::Component& newWindow)
{
    // Each popup menu window is registered with ClosedWindowRepaint, as alert windows are below.
    ClosedWindowRepaint::watch (newWindow);
}

void VornLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                            const juce::Colour& backgroundColour, bool highlighted, bool down)
{
    ButtonDrawing::drawBackground (*this, g, button, backgroundColour, highlighted, down);
}

void VornLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    ButtonDrawing::drawText (*this, g, button, down);
}

juce::Font VornLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    return ButtonDrawing::getFont (button, buttonHeight);
}

juce::Button* VornLookAndFeel::createSliderButton (juce::Slider&, bool isIncrement)
{
    const char* sign = isIncrement ? "+" : "-";
    // The sign is both the button's component name and its text; the slider owns the returned
    // button.
    return new VornTextButton (sign, sign);
}

void VornLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h, bool ticked,
                                   bool isEnabled, bool highlighted, bool down)
{
    ButtonDrawing::drawTickBox (g, x, y, w, h, ticked, isEnabled, highlighted, down);
}

void VornLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    LabelDrawing::drawLabel (*this, g, label);
}

void VornLookAndFeel::drawGroupComponentOutline (juce::Graphics& g, int width, int height, const juce::String&,
                                                 const juce::Justification&, juce::GroupComponent& group)
{
    LabelDrawing::drawGroupOutline (g, width, height, group);
}

void VornLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                        float startAngle, float endAngle, juce::Slider& slider)
{
    // knobs is made in the constructor and lives as long as the look-and-feel.
    knobs->draw (*this, g, x, y, width, height, position, startAngle, endAngle, slider);
}

void VornLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int buttonX, int buttonY,
                                    int buttonW, int buttonH, juce::ComboBox& box)
{
    DialogDrawing::drawComboBox (g, width, height, buttonX, buttonY, buttonW, buttonH, box);
}

void VornLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool highlighted, bool down)
{
    // The second version of the framework's drawing is the one that hands the
    // text to drawTabButtonText.
    LookAndFeel_V2::drawTabButton (button, g, highlighted, down);
}

void VornLookAndFeel::drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool highlighted, bool down)
{
    DialogDrawing::drawTabButtonText (*this, button, g, highlighted, down);
}

void VornLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header,
                                             const juce::String& columnName, int, int width, int height,
                                             bool isMouseOver, bool isMouseDown, int columnFlags)
{
    // The column's x position is dropped; the helper draws from width and height alone.
    DialogDrawing::drawTableHeaderColumn (g, header, columnName, width, height, isMouseOver, isMouseDown, columnFlags);
}

juce::AlertWindow* VornLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                       const juce::String& button1, const juce::String& button2,
                                                       const juce::String& button3, juce::MessageBoxIconType iconType,
                                                       int numButtons, juce::Component* associatedComponent)
{
    const auto background = DialogDrawing::alertBackground (iconType);
    // The background follows the icon type and is set on the look-and-feel before the window is
    // built.
    setColour (juce::AlertWindow::backgroundColourId, background);

    auto* window
        = LookAndFeel_V2::createAlertWindow (Translation::translate (title), Translation::translate (message), button1,
                                             button2, button3, iconType, numButtons, associatedComponent);
    // An alert still open when the next one comes keeps its own colour.
    window->setColour (juce::AlertWindow::backgroundColourId, background);
    ClosedWindowRepaint::watch (*window);
    return window;
}

juce::AttributedString VornLookAndFeel::createFileChooserHeaderText (const juce::String& title,
                                                                     const juce::String& instructions)
{
    // Title and instructions are laid out by DialogDrawing with this look-and-feel.
    return DialogDrawing::fileChooserHeader (*this, title, instructions);
}
