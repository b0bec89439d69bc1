#include "screens/FirstRunPage.h"

#include "ui/VornLabel.h"
#include "ui/VornLookAndFeel.h"
#include "ui/VornTextButton.h"

namespace
{
constexpr int pictureWidth = 1024, pictureHeight = 612;
const juce::Rectangle<float> firstRunLogoArea { 16.0f, 186.0f, 220.0f, 220.0f };

/** The logo picture halved until one more halving would go below the pixels
    of the area: bilinear sampling reads 2 x 2 pixels, so a larger step would
    skip some. */
juce::Image reducedLogo (float scale)
{
    auto logo = VornLookAndFeel::getEmbeddedImage ("LOGO_1024X1024_png");
    while (logo.isValid() && (float)logo.getWidth() / 2.0f >= firstRunLogoArea.getWidth() * scale)
        logo = logo.rescaled (logo.getWidth() / 2, logo.getHeight() / 2, juce::Graphics::highResamplingQuality);
    return logo;
}
} // namespace

void FirstRunPage::drawBackground (juce::Graphics& g, Logo logo)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (VornLookAndFeel::getEmbeddedImage ("WOOD_PLAIN_2048X1224_png"), 0, 0, pictureWidth, pictureHeight, 0,
                 0, 2 * pictureWidth, 2 * pictureHeight);
    if (logo == Logo::shown)
        g.drawImage (reducedLogo (g.getInternalContext().getPhysicalPixelScaleFactor()), firstRunLogoArea,
                     juce::RectanglePlacement::centred);
}

FirstRunPage::FirstRunPage (Logo logo, int width, int height)
{
    // Drawn when the page first shows: most starts show none.
    background.setDrawing ({ pictureWidth, pictureHeight }, [logo] (juce::Graphics& g) { drawBackground (g, logo); });
    setOpaque (true);
    setSize (width, height);
}

FirstRunPage::~FirstRunPage() = default;

std::unique_ptr<VornLabel> FirstRunPage::pageTitle (VornParameterManager& manager, const juce::String& name,
                                                    const juce::String& textLabel)
{
    return ScreenWidgets::label (manager, name, textLabel, {}, { 1, false, 55.1f, juce::Justification::centred });
}

std::unique_ptr<VornTextButton> FirstRunPage::continueButton (VornParameterManager& manager, const juce::String& name)
{
    auto button = std::make_unique<VornTextButton> (name, "_continue");
    button->addListener (this);
    button->setParameter ({}, manager);
    return button;
}

void FirstRunPage::paint (juce::Graphics& g)
{
    // The pages are a little taller than the picture: what lies below it lies
    // outside the frame, but an opaque component paints all of itself.
    background.draw (g);
    if (getHeight() > pictureHeight)
    {
        g.setColour (juce::Colours::black);
        g.fillRect (0, pictureHeight, getWidth(), getHeight() - pictureHeight);
    }
}

void FirstRunPage::resized()
{
    children.layOut();
}

void FirstRunPage::visibilityChanged()
{
    // A page once passed is seldom shown again: its picture is let go.
    if (!isVisible())
        background.invalidate();
}
