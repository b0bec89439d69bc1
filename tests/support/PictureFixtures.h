#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <functional>

namespace cornavox::test
{
/** The colour of pixel (x, y): red, green, blue, alpha. */
using PixelAt = std::function<std::array<juce::uint8, 4> (juce::uint32 x, juce::uint32 y)>;

/** Every pixel of one colour. */
PixelAt plainColour (juce::uint8 red, juce::uint8 green, juce::uint8 blue, juce::uint8 alpha = 255);

/** Opaque colours that do not compress away, so that half a file is half its data. */
PixelAt noisyColours();

/** A PNG picture written by hand, so that it may lie: its header says width
    x height (8-bit RGBA, not interlaced), and its data holds the first
    rowsOfData rows of pixelAt, compressed. With rowsOfData == height it is an
    honest picture; the data of a tall or wide one is made row by row, never
    held whole. */
juce::MemoryBlock pngBytes (juce::uint32 width, juce::uint32 height, const PixelAt& pixelAt, juce::uint32 rowsOfData);
inline juce::MemoryBlock pngBytes (juce::uint32 width, juce::uint32 height, const PixelAt& pixelAt)
{
    return pngBytes (width, height, pixelAt, height);
}

enum class JpegKind
{
    baseline,
    progressive, ///< libjpeg's usual progression, ten scans
    everyCoefficientAlone ///< progressive, one scan for the DC and one per AC coefficient of each component: 190
};

/** A JPEG picture of one colour, written by libjpeg. */
juce::MemoryBlock jpegBytes (int width, int height, std::array<juce::uint8, 3> rgb, JpegKind kind = JpegKind::baseline);

/** Where the frame header (the SOF marker) of a JPEG written by libjpeg starts. */
size_t jpegFrameHeaderAt (const juce::MemoryBlock& jpeg);

/** A JPEG of the given kind whose frame header declares width x height over
    the data of a 16 x 16 picture of one colour, so that it may lie about its
    size. */
juce::MemoryBlock jpegDeclaring (juce::uint16 width, juce::uint16 height, JpegKind kind = JpegKind::baseline);

/** How a CMYK JPEG keeps its inks, as print software writes them. */
enum class CmykForm
{
    plain, ///< each ink as it is (0 for none), without Adobe's marker
    adobeInverted, ///< each ink inverted (255 for none), marked by Adobe's APP14 marker
    ycck ///< Adobe's inverted inks with cyan, magenta and yellow stored as YCC (Adobe's transform 2)
};

/** A JPEG picture of one colour of ink (cyan, magenta, yellow, black; 0 for
    none, 255 for full), written by libjpeg in the given form. */
juce::MemoryBlock cmykJpegBytes (int width, int height, std::array<juce::uint8, 4> ink, CmykForm form);

/** The first count bytes of bytes. */
juce::MemoryBlock firstBytes (const juce::MemoryBlock& bytes, size_t count);
} // namespace cornavox::test
