// The reader of library pictures: what it decodes, and every picture it must
// refuse with a reason instead of crashing, stalling or filling the memory.

#include "platform/PictureFile.h"
#include "support/PictureFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace cornavox::test
{

namespace
{
/** Four colours, one transparent and one half transparent, so that a mix-up of
    rows, columns or channels shows. */
const PixelAt corners = [] (juce::uint32 x, juce::uint32 y) -> std::array<juce::uint8, 4>
{
    // The four pixels are: (0,0) opaque red, (1,0) green at alpha 128, (0,1) opaque blue and (1,1)
    // fully transparent. Rows are stored one after another, which gives the order of the expected
    // bytes at 486.
    if (y == 0)
        return x == 0 ? std::array<juce::uint8, 4> { 255, 0, 0, 255 } : std::array<juce::uint8, 4> { 0, 255, 0, 128 };
    return x == 0 ? std::array<juce::uint8, 4> { 0, 0, 255, 255 } : std::array<juce::uint8, 4> { 10, 20, 30, 0 };
};

const PixelAt noisePicture = noisyColours();

// The block is taken by value, so the caller's bytes stay intact. XOR with 0x55 always changes the
// chosen byte.
juce::MemoryBlock withByteFlipped (juce::MemoryBlock bytes, size_t at)
{
    bytes[at] = static_cast<char> (bytes[at] ^ 0x55);
    return bytes;
}

// Also expects Pixels to end empty and zero-sized, so the helper is meant only for inputs that
// must be refused. It returns the English reason, or "decoded" if the input was accepted.
juce::String decodeFailure (const juce::MemoryBlock& bytes)
{
    PictureFile::Pixels pixels;
    const auto result = PictureFile::decode (bytes.getData(), bytes.getSize(), pixels);
    EXPECT_TRUE (pixels.rgba.empty() && pixels.width == 0 && pixels.height == 0) << "nothing is kept";
    return result.failed() ? result.getMessage().inEnglish() : juce::String ("decoded");
}
} // namespace

TEST (PictureFile, DecodesPngAndJpegPixels)
{
    const auto png = pngBytes (2, 2, corners);
    PictureFile::Pixels pixels;
    ASSERT_TRUE (PictureFile::decode (png.getData(), png.getSize(), pixels).wasOk());
    EXPECT_EQ (pixels.width, 2);
    EXPECT_EQ (pixels.height, 2);
    const std::vector<juce::uint8> expected { 255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 10, 20, 30, 0 };
    EXPECT_EQ (pixels.rgba, expected);

    // Print software's CMYK: cyan 20, magenta 140, yellow 230, black 60 let
    // through (255 - ink) x (255 - black) / 255 of red, green and blue.
    const std::array<juce::uint8, 4> ink { 20, 140, 230, 60 };
    // Traced through the formula above: red = (255 - 20) x 195 / 255 ≈ 179.7, which rounds to 180;
    // green = 115 x 195 / 255 ≈ 87.9, which rounds to 88; blue = 25 x 195 / 255 ≈ 19.1, which
    // rounds to 19.
    const std::array<int, 3> light { 180, 88, 19 };
    const struct
    {
        const char* form;
        juce::MemoryBlock bytes;
        std::array<int, 3> rgb;
    } jpegs[] = {
        { "baseline JPEG", jpegBytes (24, 8, { 40, 80, 120 }), { 40, 80, 120 } },
        { "progressive JPEG", jpegBytes (24, 8, { 40, 80, 120 }, JpegKind::progressive), { 40, 80, 120 } },
        { "CMYK JPEG", cmykJpegBytes (24, 8, ink, CmykForm::plain), light },
        { "Adobe's inverted CMYK JPEG", cmykJpegBytes (24, 8, ink, CmykForm::adobeInverted), light },
        { "YCCK JPEG", cmykJpegBytes (24, 8, ink, CmykForm::ycck), light },
    };
    // Each JPEG is one flat colour, so every pixel is compared with it. The tolerance of 3 allows
    // for lossy coding, and alpha is always 255 because JPEG has no alpha channel.
    for (auto& jpeg : jpegs)
    {
        SCOPED_TRACE (jpeg.form);
        const auto result = PictureFile::decode (jpeg.bytes.getData(), jpeg.bytes.getSize(), pixels);
        ASSERT_TRUE (result.wasOk()) << result.getMessage().inEnglish();
        ASSERT_EQ (pixels.width, 24);
        ASSERT_EQ (pixels.height, 8);
        // The same Pixels is reused for every case, so each decode must replace its contents
        // completely: 24 x 8 pixels x 4 channels = 768 bytes.
        ASSERT_EQ (pixels.rgba.size(), 24u * 8u * 4u);
        for (size_t i = 0; i < pixels.rgba.size(); i += 4)
        {
            EXPECT_NEAR (pixels.rgba[i], jpeg.rgb[0], 3);
            EXPECT_NEAR (pixels.rgba[i + 1], jpeg.rgb[1], 3);
            EXPECT_NEAR (pixels.rgba[i + 2], jpeg.rgb[2], 3);
            EXPECT_EQ (pixels.rgba[i + 3], 255);
        }
    }
}

// Each case writes a 1 x 1 PNG with libpng's simplified writer and expects it to decode to four
// RGBA bytes.
TEST (PictureFile, EveryFormOfPngGivesRgba)
{
    const struct
    {
        const char* form;
        png_uint_32 format;
        std::vector<juce::uint8> stored;
        std::vector<juce::uint8> expected;
    } cases[] = {
        { "grey", PNG_FORMAT_GRAY, { 77 }, { 77, 77, 77, 255 } },
        { "grey with alpha", PNG_FORMAT_GA, { 77, 128 }, { 77, 77, 77, 128 } },
        { "colour", PNG_FORMAT_RGB, { 1, 2, 3 }, { 1, 2, 3, 255 } },
        { "palette with alpha", PNG_FORMAT_RGBA_COLORMAP, { 1 }, { 40, 50, 60, 70 } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.form);
        png_image image {};
        image.version = PNG_IMAGE_VERSION;
        image.width = image.height = 1;
        image.format = c.format;
        // The colour map has two RGBA entries: entry 0 is opaque black and entry 1 is (40, 50, 60,
        // 70). The palette case stores index 1, so it decodes to entry 1 together with its alpha.
        // The other formats ignore the map.
        image.colormap_entries = 2;
        const juce::uint8 colours[] = { 0, 0, 0, 255, 40, 50, 60, 70 };
        // On entry, size holds the buffer's capacity; on return, it holds the number of bytes
        // written, which is then passed to decode.
        std::vector<juce::uint8> png (1024);
        png_alloc_size_t size = png.size();
        ASSERT_NE (png_image_write_to_memory (&image, png.data(), &size, 0, c.stored.data(), 0, colours), 0)
            << image.message;

        PictureFile::Pixels pixels;
        ASSERT_TRUE (PictureFile::decode (png.data(), size, pixels).wasOk());
        EXPECT_EQ (pixels.rgba, c.expected);
    }
}

// From the message below, the limits are 4096 pixels a side and 8388608 pixels in all. 4096 x 2048
// reaches the total exactly and is accepted, while 2897 x 2897 = 8392609 exceeds it.
TEST (PictureFile, TheSizeIsCheckedFromTheHeaderAgainstTheLimits)
{
    const auto side = static_cast<juce::uint32> (PictureFile::maximumSide);
    const struct
    {
        juce::uint32 width, height;
        bool accepted;
    } cases[] = {
        { side, 1, true },
        { 1, side, true },
        { side, static_cast<juce::uint32> (PictureFile::maximumPixels / side), true },
        { side + 1, 1, false },
        { 1, side + 1, false },
        { 2897, 2897, false }, // each side within, more pixels than the limit
        { 1, 65501, false }, // past what libjpeg itself reads
        { 65535, 65535, false }, // the most a JPEG can declare
        { 0x7fffffff, 0x7fffffff, false },
    };
    for (auto& c : cases)
    {
        // The header alone, no data behind it; a JPEG's over the data of a smaller picture.
        std::vector<std::pair<PictureFile::Format, juce::MemoryBlock>> pictures {
            { PictureFile::Format::png, pngBytes (c.width, c.height, plainColour (1, 2, 3), 0) }
        };
        // A JPEG stores each side in 16 bits, so JPEG headers are made only for sizes that fit.
        // The 0x7fffffff case is tested as PNG alone.
        if (c.width <= 0xffff && c.height <= 0xffff)
            for (auto kind : { JpegKind::baseline, JpegKind::progressive })
                pictures.emplace_back (PictureFile::Format::jpeg,
                                       jpegDeclaring (juce::uint16 (c.width), juce::uint16 (c.height), kind));
        for (auto& [format, bytes] : pictures)
        {
            SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height)
                          + (format == PictureFile::Format::png ? " PNG" : " JPEG"));
            // readHeader judges the size from the header alone, before any pixel data is touched.
            PictureFile::Header header;
            const auto result = PictureFile::readHeader (bytes.getData(), bytes.getSize(), header);
            EXPECT_EQ (result.wasOk(), c.accepted) << result.getMessage().inEnglish();
            if (c.accepted)
            {
                EXPECT_EQ (header.format, format);
                EXPECT_EQ (header.width, static_cast<int> (c.width));
                EXPECT_EQ (header.height, static_cast<int> (c.height));
            }
            else
            {
                EXPECT_EQ (result.getMessage().inEnglish(),
                           juce::String (c.width) + " x " + juce::String (c.height)
                               + " pixels, larger than a picture may be (at most 4096 pixels a side and 8388608 "
                                 "pixels in all)");
            }
        }
    }

    // An honest picture past the limits is refused as well, before its data is inflated.
    EXPECT_TRUE (decodeFailure (pngBytes (side + 1, 4, plainColour (9, 9, 9))).startsWith ("4097 x 4 pixels"));
}

TEST (PictureFile, DamagedOrForeignBytesAreRefusedWithAReason)
{
    const auto good = pngBytes (64, 64, noisePicture);
    const auto goodJpeg = jpegBytes (64, 64, { 200, 100, 50 }, JpegKind::progressive);
    const auto hugeJpeg = jpegDeclaring (65535, 65535);
    // A PNG header giving zero rows or 2^31 columns is reported as damage rather than as too
    // large. Ten rows of data behind a 30000 x 30000 header are refused for their size, but behind
    // a 400 x 400 header for damage.
    const struct
    {
        const char* description;
        juce::MemoryBlock bytes;
        const char* reason; // the start of the reason
    } cases[] = {
        { "half a PNG", firstBytes (good, good.getSize() / 2), "a damaged PNG picture (" },
        { "a PNG cut inside its header", firstBytes (good, 20), "a damaged PNG picture (no header)" },
        { "a header of 30000 x 30000 with ten rows of data", pngBytes (30000, 30000, noisePicture, 10),
          "30000 x 30000 pixels, larger" },
        { "a header within the limits with ten rows of data", pngBytes (400, 400, noisePicture, 10),
          "a damaged PNG picture (" },
        { "a header of zero rows", pngBytes (16, 0, noisePicture), "a damaged PNG picture (its header gives 16 x 0 pixels)" },
        { "a header of 2^31 columns", pngBytes (0x80000000u, 1, noisePicture, 0),
          "a damaged PNG picture (its header gives 2147483648 x 1 pixels)" },
        { "a damaged byte in the data", withByteFlipped (good, good.getSize() / 2), "a damaged PNG picture (" },
        { "half a JPEG", firstBytes (goodJpeg, goodJpeg.getSize() / 2), "a damaged JPEG picture (" },
        { "a JPEG declaring 60000 x 60000", jpegDeclaring (60000, 60000), "60000 x 60000 pixels, larger" },
        { "a JPEG declaring 65535 x 65535", hugeJpeg, "65535 x 65535 pixels, larger" },
        { "a JPEG cut inside its first segment", firstBytes (goodJpeg, 8), "a damaged JPEG picture (" },
        { "a JPEG of 65535 x 65535 cut inside its frame header",
          firstBytes (hugeJpeg, jpegFrameHeaderAt (hugeJpeg) + 8), "a damaged JPEG picture (" },
        { "a JPEG declaring more than its data holds", jpegDeclaring (400, 400), "a damaged JPEG picture (" },
        // Each scan is a pass over the whole picture, however few its bytes.
        { "a JPEG of 190 scans", jpegBytes (16, 16, { 1, 2, 3 }, JpegKind::everyCoefficientAlone),
          "a JPEG picture of more than 100 scans" },
        { "a GIF", juce::MemoryBlock ("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14), "neither a PNG nor a JPEG picture" },
        { "nothing", juce::MemoryBlock(), "neither a PNG nor a JPEG picture" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // The streamed decodeFailure runs again only when the expectation fails, to show the
        // reason that was actually given.
        EXPECT_TRUE (decodeFailure (c.bytes).startsWith (c.reason)) << decodeFailure (c.bytes);
    }
}

TEST (PictureFile, ReadsOnlyRegularFilesInsideTheFolderWithinTheirSize)
{
    ScratchFolder scratch;
    // elsewhere.png lies in the library but outside bagpipe_img, while outside.png lies outside
    // the library altogether.
    const auto library = scratch.file ("Library"), pictures = library.getChildFile ("bagpipe_img");
    ASSERT_TRUE (pictures.createDirectory().wasOk());
    const auto png = pngBytes (2, 2, corners);
    ASSERT_TRUE (library.getChildFile ("elsewhere.png").replaceWithData (png.getData(), png.getSize()));
    ASSERT_TRUE (scratch.file ("outside.png").replaceWithData (png.getData(), png.getSize()));

    auto path = [&pictures] (const char* name) { return pictures.getChildFile (name).getFullPathName(); };
    // The relative target is resolved from the link's own folder, so inside.png leads to
    // elsewhere.png.
    ASSERT_EQ (::symlink ("../elsewhere.png", path ("inside.png").toRawUTF8()), 0);
    ASSERT_EQ (::symlink (scratch.file ("outside.png").getFullPathName().toRawUTF8(), path ("outside.png").toRawUTF8()),
               0);
    // Opening a FIFO for reading could block, so it must be refused for its file type.
    ASSERT_EQ (::mkfifo (path ("pipe.png").toRawUTF8(), 0644), 0);
    // loop.png and loop2.png point at each other.
    ASSERT_EQ (::symlink ("loop2.png", path ("loop.png").toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("loop.png", path ("loop2.png").toRawUTF8()), 0);
    // chain.png -> chain1.png -> ... -> chain45.png -> ../elsewhere.png: 46
    // links to a picture, more than the system follows.
    for (int link = 0; link < 46; ++link)
    {
        const auto name = link == 0 ? juce::String ("chain.png") : "chain" + juce::String (link) + ".png";
        const auto target = link == 45 ? juce::String ("../elsewhere.png") : "chain" + juce::String (link + 1) + ".png";
        ASSERT_EQ (::symlink (target.toRawUTF8(), path (name.toRawUTF8()).toRawUTF8()), 0);
    }
    // Both links end at the same missing target, so both report gone.png.
    ASSERT_EQ (::symlink ("gone.png", path ("dangling.png").toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("dangling.png", path ("to-dangling.png").toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("photo \xe0 moi.png", path ("to-latin1.png").toRawUTF8()), 0); // a name that is not text
    {
        // Larger than the limit by one byte, without writing it all.
        juce::FileOutputStream out (pictures.getChildFile ("large.png"));
        ASSERT_TRUE (out.openedOk());
        out.write (png.getData(), png.getSize());
        out.flush();
        // truncate extends the file with zeros to 16777217 bytes, one byte past the limit.
        ASSERT_EQ (::truncate (path ("large.png").toRawUTF8(), PictureFile::maximumBytes + 1), 0);
    }

    const struct
    {
        const char* name;
        juce::String failure; // empty: read
    } cases[] = {
        { "inside.png", {} }, // a link inside the library is followed
        { "outside.png", "leads outside the library folder, to " + scratch.file ("outside.png").getFullPathName() },
        { "pipe.png", "a named pipe, not a regular file" },
        { "large.png", "larger than 16777216 bytes" },
        { "loop.png", "too many symbolic links (a loop, or a chain longer than the system follows)" },
        { "chain.png", "too many symbolic links (a loop, or a chain longer than the system follows)" },
        { "dangling.png", "a symbolic link to nothing (" + path ("gone.png") + " does not exist)" },
        { "to-dangling.png", "a symbolic link to nothing (" + path ("gone.png") + " does not exist)" },
        { "to-latin1.png", "a symbolic link to nothing (" + path ("photo \\xE0 moi.png") + " does not exist)" },
        { "absent.png", "no such file" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PictureFile::Pixels pixels;
        const auto result = PictureFile::read (pictures.getChildFile (c.name), library, pixels);
        EXPECT_EQ (result.getMessage().inEnglish(), c.failure);
        // Only a successful read fills Pixels. Dangling links have an entry of their own, so
        // isMissing does not count them as missing.
        EXPECT_EQ (pixels.width, c.failure.isEmpty() ? 2 : 0);
        // Only a name with no entry at all is a missing picture.
        EXPECT_EQ (PictureFile::isMissing (pictures.getChildFile (c.name)), juce::String (c.name) == "absent.png");
    }
}
} // namespace cornavox::test
