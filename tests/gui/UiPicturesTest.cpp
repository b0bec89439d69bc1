// The pictures the art builder draws at build time are embedded, decode at the
// size their catalogue (resources/ui/art/README.md, which the screens are built
// from) states, show something, are all catalogued, and stay within the size
// budget of the embedded interface data. The sound library's pictures are
// embedded apart and checked the same way.

#include <LibraryPictures.h>
#include <UiResources.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include "BuildPaths.h"

namespace
{
struct Catalogued
{
    juce::String resource;
    int width, height;
};

/** The catalogue's table rows: "| NAME_png | W x H | look | use |". */
std::vector<Catalogued> cataloguedPictures()
{
    const auto readme = juce::File (CORNAVOX_SOURCE_DIR).getChildFile ("resources/ui/art/README.md");
    std::vector<Catalogued> pictures;
    for (const auto& line : juce::StringArray::fromLines (readme.loadFileAsString()))
    {
        auto cells = juce::StringArray::fromTokens (line, "|", "");
        cells.trim();
        if (cells.size() < 3 || !cells[1].endsWith ("_png"))
            continue;
        const auto size = juce::StringArray::fromTokens (cells[2], "x", "");
        pictures.push_back ({ cells[1], size[0].trim().getIntValue(), size[1].trim().getIntValue() });
    }
    return pictures;
}

/** Whether the image has at least two different pixels and one not fully transparent. */
bool showsSomething (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto first = pixels.getPixelColour (0, 0);
    bool varies = false, visible = false;
    for (int y = 0; y < image.getHeight() && !(varies && visible); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            varies = varies || c != first;
            visible = visible || c.getAlpha() > 0;
        }
    return varies && visible;
}
} // namespace

TEST (UiPictures, EveryCataloguedPictureIsEmbeddedAtItsSizeAndShowsSomething)
{
    const auto pictures = cataloguedPictures();
    EXPECT_GE (pictures.size(), 43u); // a catalogue that no longer parses must not pass empty

    for (const auto& picture : pictures)
    {
        SCOPED_TRACE (picture.resource);
        int size = 0;
        const auto* data = UiResources::getNamedResource (picture.resource.toRawUTF8(), size);
        if (data == nullptr)
            data = LibraryPictures::getNamedResource (picture.resource.toRawUTF8(), size);
        ASSERT_NE (data, nullptr);

        const auto image = juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), picture.width);
        EXPECT_EQ (image.getHeight(), picture.height);
        EXPECT_TRUE (showsSomething (image));
    }
}

TEST (UiPictures, EveryEmbeddedPictureIsCatalogued)
{
    juce::StringArray catalogued;
    for (const auto& picture : cataloguedPictures())
        catalogued.add (picture.resource);

    for (int i = 0; i < UiResources::namedResourceListSize; ++i)
    {
        const juce::String name (UiResources::namedResourceList[i]);
        if (name.endsWith ("_png"))
            EXPECT_TRUE (catalogued.contains (name)) << name;
    }
    for (int i = 0; i < LibraryPictures::namedResourceListSize; ++i)
        EXPECT_TRUE (catalogued.contains (LibraryPictures::namedResourceList[i]))
            << LibraryPictures::namedResourceList[i];
}

TEST (UiPictures, EmbeddedInterfaceDataStaysWithinEightMegabytes)
{
    size_t total = 0;
    for (int i = 0; i < UiResources::namedResourceListSize; ++i)
    {
        int size = 0;
        UiResources::getNamedResource (UiResources::namedResourceList[i], size);
        total += static_cast<size_t> (size);
    }
    EXPECT_GT (total, 0u);
    EXPECT_LE (total, 8u * 1000u * 1000u);
}
