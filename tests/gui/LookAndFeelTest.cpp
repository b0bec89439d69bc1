// The look-and-feel's shared instance, typefaces, images, colours and sizes.

#include "GuiFixtures.h"

#include "ui/VornLookAndFeel.h"

#include "UiResources.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cornavox::test
{
TEST (VornLookAndFeel, SharedInstanceLivesFromFirstAcquireToLastRelease)
{
    // No GuiModel exists in this test, so nothing holds the instance yet. acquire and release keep
    // a count: the first acquire creates the instance, a second returns the same pointer, and it
    // lives until the releases match the acquires.
    EXPECT_EQ (VornLookAndFeel::getInstance(), nullptr);
    VornLookAndFeel::acquire();
    auto* first = VornLookAndFeel::getInstance();
    ASSERT_NE (first, nullptr);
    VornLookAndFeel::acquire();
    EXPECT_EQ (VornLookAndFeel::getInstance(), first);
    VornLookAndFeel::release();
    EXPECT_EQ (VornLookAndFeel::getInstance(), first);
    VornLookAndFeel::release();
    EXPECT_EQ (VornLookAndFeel::getInstance(), nullptr);

    // With no instance, any style number falls back to the framework's own font at the same height
    // and style.
    EXPECT_EQ (VornLookAndFeel::getFont (2, 20.0f, juce::Font::bold).getTypefaceName(),
               juce::Font (20.0f, juce::Font::bold).getTypefaceName())
        << "without an instance every style is the framework font";
}

TEST (VornLookAndFeel, FontStylesAreTheEmbeddedTypefaces)
{
    GuiModel model;
    const std::pair<int, const char*> styles[]
        = { { 1, "Voltaire" }, { 2, "Cuprum" }, { 3, "VT323" }, { 4, "Roboto Slab" }, { 5, "Quicksand" } };
    // Both plain and bold-italic keep the style's family, and a positive string width shows the
    // face really has glyph outlines.
    for (auto [style, family] : styles)
        for (int flags : { (int)juce::Font::plain, juce::Font::bold | juce::Font::italic })
        {
            const auto font = VornLookAndFeel::getFont (style, 30.0f, flags);
            EXPECT_EQ (font.getTypefaceName(), family) << style;
            EXPECT_FLOAT_EQ (font.getHeight(), 30.0f);
            EXPECT_GT (font.getStringWidthFloat ("Cornavox"), 10.0f) << "the typeface has outlines";
        }

    // Styles outside 1 to 5 fall back to the default sans-serif face but keep bold and the height.
    for (int style : { 0, 6, 7, -1 })
    {
        const auto font = VornLookAndFeel::getFont (style, 30.0f, juce::Font::bold);
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName()) << style;
        EXPECT_TRUE (font.isBold()) << style;
        EXPECT_FLOAT_EQ (font.getHeight(), 30.0f);
    }
}

TEST (VornLookAndFeel, FontsWithoutATypefaceAreDrawnInCuprum)
{
    GuiModel model;
    // A live GuiModel provides the instance, so the dereference is valid here.
    auto& lookAndFeel = *VornLookAndFeel::getInstance();
    // The three default face names and an unknown name all map to Cuprum; the one name checked
    // next does not.
    for (auto name : { juce::Font::getDefaultSansSerifFontName(), juce::Font::getDefaultSerifFontName(),
                       juce::Font::getDefaultMonospacedFontName(), juce::String ("Some Other Face") })
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (name, 20.0f, juce::Font::plain))->getName(), "Cuprum")
            << name;

    EXPECT_NE (
        lookAndFeel.getTypefaceForFont (juce::Font ("hiragino maru gothic pro", 20.0f, juce::Font::plain))->getName(),
        "Cuprum");

    // Through the framework, as every widget draws text.
    EXPECT_EQ (juce::Font (17.0f).getTypefacePtr()->getName(), "Cuprum");
}

TEST (VornLookAndFeel, ImagesAreTheirSizeOrEmptyWhenMissing)
{
    GuiModel model;
    auto& lookAndFeel = *VornLookAndFeel::getInstance();
    // The expected width and height of each ImageId, in enum order.
    const std::pair<int, int> sizes[VornLookAndFeel::numImages] = {
        { 96, 31 },   { 96, 31 },   { 116, 38 },  { 116, 38 },  { 116, 38 }, { 90, 38 },  { 102, 28 },
        { 261, 260 }, { 261, 260 }, { 261, 260 }, { 414, 414 }, { 95, 35 },  { 138, 23 }, { 127, 24 },
    };
    for (int i = 0; i < VornLookAndFeel::numImages; ++i)
    {
        const auto& image = lookAndFeel.getImage (static_cast<VornLookAndFeel::ImageId> (i));
        const char* name = VornLookAndFeel::imageResourceNames[i];
        int size = 0;
        // An image is valid exactly when its resource is embedded, and sizes are checked only
        // then. A name with no resource gives an invalid image rather than a failure.
        const bool embedded = UiResources::getNamedResource (name, size) != nullptr;
        EXPECT_EQ (image.isValid(), embedded) << name;
        if (embedded)
        {
            EXPECT_EQ (image.getWidth(), sizes[i].first) << name;
            EXPECT_EQ (image.getHeight(), sizes[i].second) << name;
        }
    }
    EXPECT_FALSE (VornLookAndFeel::getEmbeddedImage ("NO_SUCH_IMAGE_png").isValid());
}

TEST (VornLookAndFeel, ColourDefaults)
{
    GuiModel model;
    auto& lookAndFeel = *VornLookAndFeel::getInstance();
    const std::pair<int, juce::uint32> colours[] = {
        { juce::TextButton::textColourOnId, 0xffcdc8c3 },
        { juce::TextButton::textColourOffId, 0xffcdc8c3 },
        { juce::Label::textColourId, 0xffcdc8c3 },
        { juce::FileChooserDialogBox::titleTextColourId, 0xffcdc8c3 },
        { juce::AlertWindow::backgroundColourId, 0xffff0000 },
        { juce::AlertWindow::textColourId, 0xffcdc8c3 },
        { juce::ComboBox::buttonColourId, 0xff696969 },
        { juce::ListBox::outlineColourId, 0xffbebebe },
        { juce::ComboBox::outlineColourId, 0xffbebebe },
        { juce::TextEditor::highlightColourId, 0xffcdc8c3 },
        { juce::TextEditor::textColourId, 0xff696969 },
        { juce::ComboBox::textColourId, 0xff4c4847 },
    };
    for (auto [id, argb] : colours)
        EXPECT_EQ (lookAndFeel.findColour (id).getARGB(), argb) << std::hex << id;

    juce::Label label;
    // A fresh Label has no look-and-feel of its own, so finding the same colour shows that the
    // instance is the framework default.
    EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), 0xffcdc8c3u) << "the default look-and-feel";
}

TEST (VornLookAndFeel, ScrollBarsComboBoxesAndMenus)
{
    GuiModel model;
    auto& lookAndFeel = *VornLookAndFeel::getInstance();
    auto& touchScreen = VornParameterManager::requireGlobalParameter<VornBoolParameter> ("TOUCH_SCREEN");

    for (bool touch : { false, true })
    {
        // The width follows the mode at the moment it is asked for: 48 in touch-screen mode, 18
        // otherwise. A Viewport created afterwards picks up the same thickness.
        touchScreen.setValue (touch, true);
        EXPECT_EQ (lookAndFeel.getDefaultScrollbarWidth(), touch ? 48 : 18);
        juce::Viewport viewport;
        EXPECT_EQ (viewport.getScrollBarThickness(), touch ? 48 : 18) << "newly laid-out scroll bars";
    }

    // Heights 15 and 21 give 0.8 of the box height, 12 and 16.8, while 30 gives 17 rather than 24.
    for (auto [height, fontHeight] : { std::pair { 30, 17.0f }, { 15, 12.0f }, { 21, 16.8f } })
    {
        juce::ComboBox box;
        box.setSize (100, height);
        EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), fontHeight) << height;
    }

    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 24.0f);
    EXPECT_EQ (lookAndFeel.getPopupMenuFont().getTypefacePtr()->getName(), "Cuprum");

    // A separator is 50 wide. With a standard height of 0 it is 10 high; in the other cases it is
    // half the standard height rounded down, so 24 gives 12 and 1 gives 0. A non-separator with
    // empty text is 62 by 31.
    struct
    {
        const char* text;
        bool separator;
        int standard, width, height;
    } items[] = {
        { "", true, 0, 50, 10 },
        { "", true, 24, 50, 12 },
        { "", true, 1, 50, 0 },
        { "", false, 0, 62, 31 },
    };
    for (auto& item : items)
    {
        // Starting at -1 makes any output the call leaves unwritten show up as a failure.
        int w = -1, h = -1;
        lookAndFeel.getIdealPopupMenuItemSize (item.text, item.separator, item.standard, w, h);
        EXPECT_EQ (w, item.width) << item.separator << " " << item.standard;
        EXPECT_EQ (h, item.height) << item.separator << " " << item.standard;
    }

    int w = 0, h = 0;
    lookAndFeel.getIdealPopupMenuItemSize ("Highland pipes", false, 50, w, h);
    // A text item's height stays 31 whatever standard height is passed. Its width is the
    // rounded-up text width plus the same 62 as an empty item.
    const int textWidth
        = static_cast<int> (std::ceil (lookAndFeel.getPopupMenuFont().getStringWidthFloat ("Highland pipes")));
    EXPECT_EQ (h, 31) << "whatever the standard height";
    EXPECT_EQ (w, textWidth + 62);
}
} // namespace cornavox::test
