/*
 * Builds image files in memory for tests. pngBytes writes a PNG chunk by chunk with zlib and asks
 * a PixelAt callback for each pixel. jpegBytes and cmykJpegBytes fill every pixel with one colour
 * and pass writeJpeg a callback that adjusts libjpeg's settings before compression starts.
 * jpegDeclaring encodes a real 16x16 JPEG, then overwrites the size declared in the frame header
 * that jpegFrameHeaderAt finds. firstBytes cuts any of these short.
 */
#include "support/PictureFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>
#include <zlib.h>

#include <jpeglib.h>

namespace cornavox::test
{
namespace
{
// Writes the most significant byte first, so 13 becomes 00 00 00 0D, the byte order PNG uses.
void appendBigEndian (std::vector<juce::uint8>& out, juce::uint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back (static_cast<juce::uint8> (value >> shift));
}

void appendChunk (juce::MemoryBlock& png, const char* type, const std::vector<juce::uint8>& data)
{
    std::vector<juce::uint8> chunk;
    appendBigEndian (chunk, static_cast<juce::uint32> (data.size()));
    chunk.insert (chunk.end(), type, type + 4);
    chunk.insert (chunk.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length, so the first four bytes are
    // skipped. crc32 (0, nullptr, 0) gives zlib's starting value.
    const auto crc = crc32 (crc32 (0, nullptr, 0), chunk.data() + 4, static_cast<uInt> (chunk.size() - 4));
    appendBigEndian (chunk, static_cast<juce::uint32> (crc));
    png.append (chunk.data(), chunk.size());
}
} // namespace

PixelAt plainColour (juce::uint8 red, juce::uint8 green, juce::uint8 blue, juce::uint8 alpha)
{
    return [=] (juce::uint32, juce::uint32) { return std::array<juce::uint8, 4> { red, green, blue, alpha }; };
}

PixelAt noisyColours()
{
    return [] (juce::uint32 x, juce::uint32 y)
    {
        // The low three bytes of the mixed value become red, green and blue, so neighbouring
        // pixels differ. Alpha is always opaque.
        const auto v = (x * 2654435761u) ^ (y * 40503u);
        return std::array<juce::uint8, 4> { juce::uint8 (v), juce::uint8 (v >> 8), juce::uint8 (v >> 16), 255 };
    };
}

juce::MemoryBlock pngBytes (juce::uint32 width, juce::uint32 height, const PixelAt& pixelAt, juce::uint32 rowsOfData)
{
    juce::MemoryBlock png;
    const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    png.append (signature, sizeof (signature));

    std::vector<juce::uint8> header;
    appendBigEndian (header, width);
    appendBigEndian (header, height);
    header.insert (header.end(), { 8, 6, 0, 0, 0 }); // 8 bits, RGBA, deflate, no filter, not interlaced
    appendChunk (png, "IHDR", header);

    z_stream stream {};
    if (deflateInit (&stream, Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error ("deflateInit");
    // IHDR still declares the full height, so a rowsOfData below height gives a PNG whose image
    // data ends early. With 0 rows, IDAT holds only an empty deflate stream.
    const auto rows = juce::jmin (rowsOfData, height);
    // Each row is one filter byte followed by four bytes per pixel, so width 3 gives 13 bytes.
    std::vector<juce::uint8> row (rows > 0 ? 1 + size_t (width) * 4 : 0), compressed;
    std::vector<juce::uint8> buffer (1 << 16);
    // Drains deflate through a 64 KiB buffer. It repeats while a call fills the buffer completely
    // and, under Z_FINISH, until the end of the stream is reported, so compressed ends up holding
    // all the output.
    auto pump = [&] (int flush)
    {
        int status;
        do
        {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt> (buffer.size());
            status = deflate (&stream, flush);
            compressed.insert (compressed.end(), buffer.data(), buffer.data() + (buffer.size() - stream.avail_out));
        } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    };
    for (juce::uint32 y = 0; y < rows; ++y)
    {
        row[0] = 0; // no filter
        for (juce::uint32 x = 0; x < width; ++x)
        {
            const auto pixel = pixelAt (x, y);
            std::copy (pixel.begin(), pixel.end(), row.begin() + 1 + x * 4);
        }
        stream.next_in = row.data();
        stream.avail_in = static_cast<uInt> (row.size());
        // pump returns only once deflate leaves room in the output, which means it has taken all
        // of this row's input. The row buffer can then be refilled for the next y.
        pump (Z_NO_FLUSH);
    }
    pump (Z_FINISH);
    deflateEnd (&stream);

    appendChunk (png, "IDAT", compressed);
    appendChunk (png, "IEND", {});
    return png;
}

namespace
{
/** A JPEG of rows all alike, each pixel the components of pixel in space;
    configure sets the encoder up after libjpeg's defaults. */
juce::MemoryBlock writeJpeg (int width, int height, J_COLOR_SPACE space, const std::vector<juce::uint8>& pixel,
                             const std::function<void (jpeg_compress_struct&)>& configure)
{
    jpeg_compress_struct encoder {};
    jpeg_error_mgr errors {};
    encoder.err = jpeg_std_error (&errors);
    jpeg_create_compress (&encoder);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates out and sets size only when compression finishes. That is why the bytes
    // are copied after jpeg_finish_compress and out is released with std::free.
    jpeg_mem_dest (&encoder, &out, &size);
    encoder.image_width = static_cast<JDIMENSION> (width);
    encoder.image_height = static_cast<JDIMENSION> (height);
    encoder.input_components = static_cast<int> (pixel.size());
    encoder.in_color_space = space;
    // The defaults depend on in_color_space, so they must come after it. configure runs after them
    // so its changes are not overwritten.
    jpeg_set_defaults (&encoder);
    jpeg_set_quality (&encoder, 95, TRUE);
    configure (encoder);
    jpeg_start_compress (&encoder, TRUE);
    std::vector<juce::uint8> row;
    // A single row, the pixel repeated width times, is written for every scanline.
    for (int x = 0; x < width; ++x)
        row.insert (row.end(), pixel.begin(), pixel.end());
    while (encoder.next_scanline < encoder.image_height)
    {
        JSAMPROW rows[] = { row.data() };
        jpeg_write_scanlines (&encoder, rows, 1);
    }
    jpeg_finish_compress (&encoder);
    juce::MemoryBlock bytes (out, size);
    jpeg_destroy_compress (&encoder);
    std::free (out);
    return bytes;
}
} // namespace

juce::MemoryBlock jpegBytes (int width, int height, std::array<juce::uint8, 3> rgb, JpegKind kind)
{
    std::vector<jpeg_scan_info> scans;
    return writeJpeg (width, height, JCS_RGB, { rgb.begin(), rgb.end() },
                      [kind, &scans] (jpeg_compress_struct& encoder)
                      {
                          if (kind == JpegKind::progressive)
                              jpeg_simple_progression (&encoder);
                          if (kind == JpegKind::everyCoefficientAlone)
                          {
                              // One DC scan of all three components is followed by one scan per AC
                              // coefficient 1 to 63 per component, 1 + 3 × 63 = 190 scans. scans
                              // lives in jpegBytes, so encoder.scan_info stays valid until
                              // writeJpeg has finished compressing.
                              scans.push_back ({ 3, { 0, 1, 2, 0 }, 0, 0, 0, 0 });
                              for (int component = 0; component < 3; ++component)
                                  for (int k = 1; k < 64; ++k)
                                      scans.push_back ({ 1, { component, 0, 0, 0 }, k, k, 0, 0 });
                              encoder.scan_info = scans.data();
                              encoder.num_scans = static_cast<int> (scans.size());
                          }
                      });
}

size_t jpegFrameHeaderAt (const juce::MemoryBlock& jpeg)
{
    // libjpeg writes small quantisation tables before the frame, which hold no 0xff.
    const auto* b = static_cast<const juce::uint8*> (jpeg.getData());
    // The search starts past the two-byte start marker. The bound i + 8 < size keeps the width
    // bytes at i + 7 and i + 8 inside the data.
    for (size_t i = 2; i + 8 < jpeg.getSize(); ++i)
        if (b[i] == 0xff && (b[i + 1] == 0xc0 || b[i + 1] == 0xc2)) // baseline or progressive
            return i;
    throw std::logic_error ("no frame header");
}

juce::MemoryBlock jpegDeclaring (juce::uint16 width, juce::uint16 height, JpegKind kind)
{
    auto bytes = jpegBytes (16, 16, { 40, 80, 120 }, kind);
    auto* frame = static_cast<juce::uint8*> (bytes.getData()) + jpegFrameHeaderAt (bytes);
    // marker, length, precision, height, width
    frame[5] = juce::uint8 (height >> 8), frame[6] = juce::uint8 (height);
    frame[7] = juce::uint8 (width >> 8), frame[8] = juce::uint8 (width);
    return bytes;
}

juce::MemoryBlock cmykJpegBytes (int width, int height, std::array<juce::uint8, 4> ink, CmykForm form)
{
    std::vector<juce::uint8> samples (ink.begin(), ink.end());
    // Whenever the form asks for Adobe's marker, each ink sample is inverted, so 40 is stored as
    // 215.
    if (form != CmykForm::plain)
        for (auto& sample : samples)
            sample = static_cast<juce::uint8> (255 - sample);
    return writeJpeg (width, height, JCS_CMYK, samples,
                      [form] (jpeg_compress_struct& encoder)
                      {
                          // Either colour space writes Adobe's marker, with its transform.
                          jpeg_set_colorspace (&encoder, form == CmykForm::ycck ? JCS_YCCK : JCS_CMYK);
                          encoder.write_Adobe_marker = form != CmykForm::plain;
                      });
}

juce::MemoryBlock firstBytes (const juce::MemoryBlock& bytes, size_t count)
{
    // A count beyond the data's size returns a copy of all of it.
    return juce::MemoryBlock (bytes.getData(), juce::jmin (count, bytes.getSize()));
}
} // namespace cornavox::test
