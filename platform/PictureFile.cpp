#include "platform/PictureFile.h"

#include "OwnMessageBuilders.h"

#include "platform/LibraryScan.h"
#include "platform/RegularFile.h"
#include "platform/SystemText.h"

#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>

namespace
{
const juce::uint8 pngSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

juce::uint32 bigEndian32 (const juce::uint8* p)
{
    return (juce::uint32 (p[0]) << 24) | (juce::uint32 (p[1]) << 16) | (juce::uint32 (p[2]) << 8) | juce::uint32 (p[3]);
}

bool isPng (const juce::uint8* bytes, size_t size)
{
    return size >= sizeof (pngSignature) && std::memcmp (bytes, pngSignature, sizeof (pngSignature)) == 0;
}

bool isJpeg (const juce::uint8* bytes, size_t size)
{
    return size >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

Status checkSize (juce::int64 width, juce::int64 height)
{
    if (width > PictureFile::maximumSide || height > PictureFile::maximumSide
        || width * height > PictureFile::maximumPixels)
        return Status::fail (
            Messages::pictureTooLarge (width, height, PictureFile::maximumSide, PictureFile::maximumPixels));
    return Status::ok();
}

/** The size from the PNG header: the IHDR chunk must come first, as the format has it. */
Status readPngHeader (const juce::uint8* bytes, size_t size, PictureFile::Header& header)
{
    // signature, chunk length 13, "IHDR", width, height
    if (size < 24 || bigEndian32 (bytes + 8) != 13 || std::memcmp (bytes + 12, "IHDR", 4) != 0)
        return Status::fail (Messages::pngNoHeader());
    const auto width = bigEndian32 (bytes + 16), height = bigEndian32 (bytes + 20);
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu)
        return Status::fail (Messages::pngBadSize (width, height));
    if (auto size = checkSize (width, height); size.failed())
        return size;
    header = { PictureFile::Format::png, static_cast<int> (width), static_cast<int> (height) };
    return Status::ok();
}

Status decodePng (const juce::uint8* bytes, size_t size, const PictureFile::Header& header, PictureFile::Pixels& pixels)
{
    // libpng's simplified interface catches every error of libpng itself and
    // leaves its reason in message.
    png_image image;
    std::memset (&image, 0, sizeof (image));
    image.version = PNG_IMAGE_VERSION;
    auto damaged = [&image] { return Status::fail (Messages::pngDamaged (juce::String (image.message))); };
    if (png_image_begin_read_from_memory (&image, bytes, size) == 0)
        return damaged();
    if (int (image.width) != header.width || int (image.height) != header.height)
    {
        png_image_free (&image);
        return Status::fail (Messages::pngTwoSizes());
    }

    image.format = PNG_FORMAT_RGBA;
    std::vector<juce::uint8> rgba (PNG_IMAGE_SIZE (image));
    if (png_image_finish_read (&image, nullptr, rgba.data(), 0, nullptr) == 0)
        return damaged();
    pixels = { header.width, header.height, std::move (rgba) };
    return Status::ok();
}

/** The size a JPEG's frame header (its SOF marker) declares, found by
    walking the segments before it. libjpeg refuses a side past 65500 pixels
    as a damaged picture; read here first, every picture too large is
    refused for its size alone. False when the stream ends or goes astray
    before a frame header: libjpeg then says what is damaged. */
bool readJpegFrameSize (const juce::uint8* bytes, size_t size, juce::uint32& width, juce::uint32& height)
{
    size_t at = 2; // past the start of the image
    for (;;)
    {
        if (at >= size || bytes[at] != 0xff)
            return false;
        while (at < size && bytes[at] == 0xff) // a marker may follow any number of fill bytes
            ++at;
        if (at >= size)
            return false;
        const auto marker = bytes[at++];
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) // markers without a segment
            continue;
        if (marker == 0x00 || marker == 0xd8 || marker == 0xd9 || marker == 0xda) // no frame before these
            return false;

        // Every other marker heads a segment whose length counts itself.
        if (size - at < 2)
            return false;
        const size_t length = (size_t (bytes[at]) << 8) | bytes[at + 1];
        if (length < 2 || length > size - at)
            return false;
        // Frame headers are C0 to CF but for C4 (Huffman tables), C8 (reserved)
        // and CC (arithmetic conditioning).
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
        {
            // length, precision, height, width
            if (length < 7)
                return false;
            height = (juce::uint32 (bytes[at + 3]) << 8) | bytes[at + 4];
            width = (juce::uint32 (bytes[at + 5]) << 8) | bytes[at + 6];
            return true;
        }
        at += length;
    }
}

/** One JPEG picture read with libjpeg, whose faults (warnings of damaged data
    included) jump back here instead of ending the program or going on with
    made-up data. */
class JpegReader
{
public:
    /** Progressive pictures take a pass over the whole picture per scan;
        encoders write about ten. */
    static constexpr int maximumScans = 100;

    JpegReader (const juce::uint8* bytes, size_t size)
        : data (bytes)
        , length (size)
    {
        decoder.err = jpeg_std_error (&errors.manager);
        errors.manager.error_exit = fail;
        errors.manager.emit_message = warn;
        errors.manager.output_message = [] (j_common_ptr) {};
        progress.progress_monitor = watchScans;
    }

    /** Safe whether or not readHeader got as far as creating the decoder. */
    ~JpegReader() { jpeg_destroy_decompress (&decoder); }

    Status readHeader (PictureFile::Header& header)
    {
        juce::uint32 declaredWidth = 0, declaredHeight = 0;
        if (readJpegFrameSize (data, length, declaredWidth, declaredHeight))
            if (auto size = checkSize (declaredWidth, declaredHeight); size.failed())
                return size;
        if (setjmp (errors.jump) != 0)
            return failure();
        jpeg_create_decompress (&decoder);
        decoder.progress = &progress;
        // Within the limits a picture needs at most a few of its whole
        // coefficients in memory; beyond this libjpeg fails instead.
        decoder.mem->max_memory_to_use = 256L * 1024 * 1024;
        jpeg_mem_src (&decoder, data, static_cast<unsigned long> (length));
        if (jpeg_read_header (&decoder, TRUE) != JPEG_HEADER_OK)
            return Status::fail (Messages::jpegNoImage());
        if (auto size = checkSize (decoder.image_width, decoder.image_height); size.failed())
            return size;
        header = { PictureFile::Format::jpeg, static_cast<int> (decoder.image_width),
                   static_cast<int> (decoder.image_height) };
        return Status::ok();
    }

    /** After readHeader. */
    Status decode (PictureFile::Pixels& pixels)
    {
        if (setjmp (errors.jump) != 0)
            return failure();
        // Print software saves CMYK pictures (or YCCK, which libjpeg gives as
        // CMYK); libjpeg turns no ink into light, so that is done here, on
        // the same four bytes a pixel.
        const bool ink = decoder.jpeg_color_space == JCS_CMYK || decoder.jpeg_color_space == JCS_YCCK;
        decoder.out_color_space = ink ? JCS_CMYK : JCS_EXT_RGBA;
        jpeg_start_decompress (&decoder);
        const auto width = static_cast<size_t> (decoder.output_width),
                   height = static_cast<size_t> (decoder.output_height);
        pixels.rgba.assign (width * height * 4, 0);
        while (decoder.output_scanline < decoder.output_height)
        {
            JSAMPROW row = pixels.rgba.data() + decoder.output_scanline * width * 4;
            if (jpeg_read_scanlines (&decoder, &row, 1) != 1)
                return Status::fail (Messages::jpegEndsEarly());
        }
        jpeg_finish_decompress (&decoder);
        if (ink)
            inkToLight (pixels.rgba, decoder.saw_Adobe_marker != 0);
        pixels.width = static_cast<int> (width);
        pixels.height = static_cast<int> (height);
        return Status::ok();
    }

private:
    /** CMYK samples to RGBA, in place. Adobe's pictures (marked by its APP14
        marker) keep each ink inverted, 255 for none; plain CMYK keeps the ink. */
    static void inkToLight (std::vector<juce::uint8>& samples, bool inverted)
    {
        for (size_t i = 0; i + 3 < samples.size(); i += 4)
        {
            auto* pixel = samples.data() + i;
            // What each ink lets through: red is what cyan and black leave of the light.
            auto through = [inverted] (juce::uint8 sample) { return inverted ? int (sample) : 255 - sample; };
            const int black = through (pixel[3]);
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = static_cast<juce::uint8> ((through (pixel[channel]) * black + 127) / 255);
            pixel[3] = 255;
        }
    }

    struct Errors
    {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
        char message[JMSG_LENGTH_MAX];
        bool tooManyScans;
    };

    Status failure() const
    {
        if (errors.tooManyScans)
            return Status::fail (Messages::jpegTooManyScans (maximumScans));
        return Status::fail (Messages::jpegDamaged (juce::String (errors.message)));
    }

    static Errors& errorsOf (j_common_ptr common) { return *reinterpret_cast<Errors*> (common->err); }

    [[noreturn]] static void fail (j_common_ptr common)
    {
        auto& e = errorsOf (common);
        common->err->format_message (common, e.message);
        std::longjmp (e.jump, 1);
    }

    /** Level -1 is a warning of damaged data, after which libjpeg would go on
        with made-up data. */
    static void warn (j_common_ptr common, int level)
    {
        if (level < 0)
            fail (common);
    }

    static void watchScans (j_common_ptr common)
    {
        if (common->is_decompressor && reinterpret_cast<j_decompress_ptr> (common)->input_scan_number > maximumScans)
        {
            errorsOf (common).tooManyScans = true;
            std::longjmp (errorsOf (common).jump, 1);
        }
    }

    const juce::uint8* const data;
    const size_t length;
    jpeg_decompress_struct decoder {};
    Errors errors {};
    jpeg_progress_mgr progress {};
};

/** Why file, a symbolic link, leads to no file: too many symbolic links (the
    system gave up after following 40 links in one path, whether they loop or
    only form a long chain), or "a symbolic link to nothing" naming the first
    file of its chain of links that does not exist; no message when it leads
    to one or is no link. Nothing is opened. */
Message brokenLink (const juce::File& file)
{
    struct stat info;
    const auto path = file.getFullPathName();
    if (::lstat (path.toRawUTF8(), &info) != 0)
        return errno == ELOOP ? Messages::linkLoop() : Message();
    if (!S_ISLNK (info.st_mode) || ::stat (path.toRawUTF8(), &info) == 0)
        return {};
    if (errno == ELOOP)
        return Messages::linkLoop();

    // Past 40 links the system stops with ELOOP, answered above.
    auto link = file;
    for (int step = 0; step < 40; ++step)
    {
        char target[PATH_MAX];
        const auto length = ::readlink (link.getFullPathName().toRawUTF8(), target, sizeof (target));
        if (length <= 0)
            break;
        const auto targetText = SystemText::decode (target, static_cast<size_t> (length));
        if (!targetText.has_value())
        {
            // A name that is not text cannot be followed by the framework: say where it leads, readably.
            const std::string raw (target, static_cast<size_t> (length));
            const auto path = raw[0] == '/' ? raw : link.getParentDirectory().getFullPathName().toStdString() + "/" + raw;
            const auto shown = SystemText::readable (path);
            return ::lstat (path.c_str(), &info) != 0 ? Messages::linkToNothingNamed (shown)
                                                      : Messages::linkNameNotText (shown);
        }
        const auto next = link.getParentDirectory().getChildFile (*targetText);
        if (::lstat (next.getFullPathName().toRawUTF8(), &info) != 0)
            return Messages::linkToNothingNamed (next.getFullPathName());
        if (!S_ISLNK (info.st_mode))
            break;
        link = next;
    }
    return Messages::linkToNothing();
}
} // namespace

bool PictureFile::isMissing (const juce::File& file)
{
    struct stat info;
    return file.getFullPathName().isEmpty()
        || (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR));
}

Status PictureFile::readHeader (const void* data, size_t size, Header& header)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (isPng (bytes, size))
        return readPngHeader (bytes, size, header);
    if (isJpeg (bytes, size))
        return JpegReader (bytes, size).readHeader (header);
    return Status::fail (Messages::notPngNorJpeg());
}

Status PictureFile::decode (const void* data, size_t size, Pixels& pixels)
{
    pixels = {};
    const auto* bytes = static_cast<const juce::uint8*> (data);
    Header header;
    auto result = Status::ok();
    if (isJpeg (bytes, size))
    {
        JpegReader reader (bytes, size);
        result = reader.readHeader (header);
        if (result.wasOk())
            result = reader.decode (pixels);
    }
    else
    {
        result = readHeader (data, size, header);
        if (result.wasOk())
            result = decodePng (bytes, size, header, pixels);
    }
    if (result.failed())
        pixels = {};
    return result;
}

Status PictureFile::read (const juce::File& file, const juce::File& folder, Pixels& pixels)
{
    pixels = {};
    if (const auto link = brokenLink (file); !link.isEmpty())
        return Status::fail (link);
    if (file.exists() && !LibraryScan::isInside (file, folder))
        return Status::fail (Messages::pictureLeadsOutside (LibraryScan::resolved (file).getFullPathName()));
    juce::MemoryBlock bytes;
    if (auto read = RegularFile::read (file, maximumBytes, bytes); read.failed())
        return read;
    return decode (bytes.getData(), bytes.getSize(), pixels);
}
