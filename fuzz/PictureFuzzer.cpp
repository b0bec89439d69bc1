// The reader of library pictures (PNG and JPEG, the home screen's preset
// pictures): any bytes give a reason or a picture within the limits, of the
// size its header gave, never a crash, a wait or a huge allocation.

#include "FuzzSupport.h"
#include "platform/PictureFile.h"

using cornavox::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    PictureFile::Header header;
    const auto headerRead = PictureFile::readHeader (data, size, header);
    require (headerRead.wasOk() || headerRead.getMessage().inEnglish().isNotEmpty(),
             "a refused header comes with a reason");

    PictureFile::Pixels pixels;
    const auto decoded = PictureFile::decode (data, size, pixels);
    if (decoded.failed())
    {
        require (decoded.getMessage().inEnglish().isNotEmpty(), "a refused picture comes with a reason");
        require (pixels.rgba.empty() && pixels.width == 0 && pixels.height == 0,
                 "nothing of a refused picture is kept");
        return 0;
    }

    require (headerRead.wasOk(), "a picture that decodes has a header that reads");
    require (pixels.width == header.width && pixels.height == header.height, "the picture has its header's size");
    require (pixels.width > 0 && pixels.height > 0 && pixels.width <= PictureFile::maximumSide
                 && pixels.height <= PictureFile::maximumSide
                 && juce::int64 (pixels.width) * pixels.height <= PictureFile::maximumPixels,
             "a picture within the limits");
    require (pixels.rgba.size() == size_t (pixels.width) * size_t (pixels.height) * 4, "four bytes a pixel");
    return 0;
}
