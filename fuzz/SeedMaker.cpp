// cornavox-fuzz-seeds OUT: writes the first inputs of every harness into
// OUT/<harness>/, each made by the program's own writers (the test library of
// make-test-library, the note sequence of note-sequence, the configuration,
// preferences, device settings and program-change writers, the built-in chanter definitions and
// the stored libraries), never taken from elsewhere.

#include "FuzzSupport.h"
#include "StoredLibraries.h"
#include "engine/Instrument.h"
#include "engine/LibraryWriter.h"
#include "engine/PreferencesFile.h"
#include "engine/ProgramChangeCsv.h"
#include "engine/VornSource.h"
#include "gui/TestAudioDevice.h"
#include "midi/KorvelFiles.h"
#include "midi/MidiChanterDefinitionList.h"
#include "params/ApplicationModel.h"
#include "params/ConfigFile.h"
#include "platform/DeviceSettingsFile.h"
#include "platform/FrameworkJson.h"
#include "platform/SystemText.h"
#include "platform/Utf8Text.h"
#include "platform/XmlFiles.h"
#include "support/PictureFixtures.h"
#include "support/TestSupport.h"

#include <CoreResources.h>

#include <cmath>
#include <iostream>
#include <png.h>
#include <string>
#include <utility>
#include <vector>

using namespace cornavox::fuzz;

namespace
{
// The output folder named on the command line. Every seed lands below it, so main must set it
// before any seed function runs.
juce::File out;

// Writes one seed as OUT/<harness>/<name> and makes the harness folder when needed. A seed of the
// same name is replaced, so a second run refreshes the set instead of adding to it.
void seed (const juce::String& harness, const juce::String& name, const juce::MemoryBlock& bytes)
{
    auto folder = out.getChildFile (harness);
    folder.createDirectory();
    folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
}

// Builds the two-part input that the splitting harnesses take: a, then the separator without its
// terminating zero, then b. For example "x", "--MIDI--" and "y" give the 10 bytes x--MIDI--y.
juce::MemoryBlock join (const juce::MemoryBlock& a, const char* separator, const juce::MemoryBlock& b)
{
    juce::MemoryBlock joined (a);
    joined.append (separator, std::strlen (separator));
    joined.append (b.getData(), b.getSize());
    return joined;
}

// The text's UTF-8 bytes with no terminator, ready to seed.
juce::MemoryBlock bytesOf (const juce::String& text)
{
    const auto bytes = Utf8Text::bytesOf (text);
    return juce::MemoryBlock (bytes.data(), bytes.size());
}

// The whole file. The load result is ignored, so a missing file gives an empty block and therefore
// an empty seed.
juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

/** A short periodic tone: the smallest sample that loads and loops. */
juce::AudioBuffer<float> tone (int channels, int frames)
{
    // 6.283185307 is two pi, so a period is 20 frames. At 44100 Hz that is 44100 / 20 = 2205 Hz,
    // the frequency the instrument seeds declare, and 200 frames hold ten whole periods.
    juce::AudioBuffer<float> audio (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, 0.5f * std::sin (6.283185307f * static_cast<float> (i) / 20.0f));
    return audio;
}

void instrumentSeeds (const juce::File& library)
{
    // Four bit depths times two file kinds times two channel counts give at most 16 seeds, named
    // like "24-aiff-2".
    for (int bits : { 8, 16, 24, 32 })
    {
        for (bool aiff : { false, true })
        {
            for (int channels : { 1, 2 })
            {
                InstrumentSample::Settings sample;
                sample.name = "A";
                sample.file = aiff ? "s.aiff" : "s.wav";
                sample.note = 70;
                sample.frequency = 2205.0f;
                // Start 40 and end 160 fall on multiples of the 20-frame period inside the 200
                // frames. The end and the cross-fade change with the bit depth, so the seeds
                // differ in more than the sound's format.
                sample.start = 40;
                sample.end = bits == 16 ? 0 : 160;
                sample.cross = bits == 24 ? 20 : 0;
                auto description = Instrument::createDocument ("Seed", 70, { sample });
                auto sound = LibraryWriter::audioFileBytes (tone (channels, 200), 44100.0, { bits }, aiff);
                // A combination the writer returns no bytes for is left out rather than seeded
                // empty.
                if (sound.isEmpty())
                    continue;
                seed ("InstrumentFuzzer", juce::String (bits) + (aiff ? "-aiff-" : "-wav-") + juce::String (channels),
                      join (LibraryWriter::xmlDocumentBytes (*description, 60), "--SOUND--", sound));
            }
        }
    }

    // The chanter's reference to a.wav is renamed to s.wav, the sound name the generated
    // instrument seeds use. The bytes after "--SOUND--" are still those of a.wav.
    const auto small = bytesOf (library.getChildFile ("Extra/small.cht").loadFileAsString().replace ("a.wav", "s.wav"));
    seed ("InstrumentFuzzer", "small-chanter",
          join (small, "--SOUND--", fileBytes (library.getChildFile ("Extra/a.wav"))));
}

void xmlSeeds (const juce::File& library)
{
    // Slashes in these library paths would make subfolders, so createLegalFileName turns each path
    // into a single file name.
    for (auto* name :
         { "TestPipes/TestChanter.CHT", "TestPipes/TestDrones.DRO", "TestPipes/TestPresets.PST", "Extra/small.cht" })
        seed ("XmlFuzzer", juce::File::createLegalFileName (name), fileBytes (library.getChildFile (name)));
    // The first built-in chanter definition text also serves as a plain XML seed.
    seed ("XmlFuzzer", "builtin-ctm", bytesOf (MidiChanterDefinitionList::getBuiltInText (1)));
}

void presetSeeds (const juce::File& library)
{
    const auto list = fileBytes (library.getChildFile ("TestPipes/TestPresets.PST"));
    seed ("PresetListFuzzer", "test-presets", list);
    // The same list is used as both the user part and the factory part, so folders of the same
    // names meet and merge in PresetListFuzzer.
    seed ("PresetListFuzzer", "user-and-factory", join (list, "--FACTORY--", list));
}

void midiSeeds()
{
    const juce::uint8 messages[] = { 0x90, 62, 100,  64, 100, 0x80, 62, 0, 0xb0, 7,    100,  0xe0, 0,   0x50,
                                     0xc0, 3,  0x9f, 60, 90,  0x8f, 60, 0, 0xf0, 0x7e, 0x7f, 0xf7, 0xf8 };
    // The same stream follows every pair of control bytes below.
    juce::MemoryBlock stream (messages, sizeof (messages));
    for (int type : { 0, 6, 12, 40 })
    {
        // MidiMapperFuzzer reads the two control bytes as choice = type and switches = type + 3.
        // Switches 3, 9, 15 and 43 give modes 0, 6, 12 and 43 % 20 - 3 = 0, and only 43 has bit
        // 0x20 set, which turns the alteration parameter on. All four types are even, so bit 0 of
        // choice is clear and the mapper picks from its listed definitions, even in the ctm seeds.
        const juce::uint8 control[] = { static_cast<juce::uint8> (type), static_cast<juce::uint8> (type + 3) };
        juce::MemoryBlock input (control, sizeof (control));
        input.append (stream.getData(), stream.getSize());
        seed ("MidiMapperFuzzer", "stream-" + juce::String (type), input);
        // type % 48 + 1 maps the types 0, 6, 12 and 40 to the built-in definitions 1, 7, 13 and
        // 41. Each is placed before "--MIDI--" as the input's own definition.
        seed ("MidiMapperFuzzer", "ctm-" + juce::String (type),
              join (bytesOf (MidiChanterDefinitionList::getBuiltInText (type % 48 + 1)), "--MIDI--", input));
    }

    // One seed per built-in definition, counting from 1.
    for (int number = 1; number <= MidiChanterDefinitionList::numBuiltIn; ++number)
        seed ("ChanterDefinitionFuzzer", "builtin-" + juce::String (number),
              bytesOf (MidiChanterDefinitionList::getBuiltInText (number)));

    // Two sequences of two seconds each, with two different steps, made by the program's own
    // note-sequence command.
    for (auto* step : { "0.25", "0.5" })
    {
        auto file = out.getChildFile ("MidiFileFuzzer/sequence-" + juce::String (step) + ".mid");
        file.getParentDirectory().createDirectory();
        juce::String output;
        // A failed run only prints its output. The seeds below are then built from whatever the
        // file holds, which may be nothing.
        if (cornavox::test::runOffline (
                { "note-sequence", "--out", file.getFullPathName(), "--seconds", "2", "--step", step }, output)
            != 0)
            std::cerr << output << std::endl;
        // The ABC harness takes a metre and threshold byte pair before the file.
        juce::MemoryBlock abcInput ("\x03\x30", 2);
        // The ABC seed and the division seeds below share these same sequence bytes.
        const auto midiBytes = fileBytes (file);

        // The harness's first crashes, kept as regression inputs: SMPTE divisions
        // without ticks or with no real frame rate, and division 0.
        for (const juce::uint16 division : { 0xE200, 0x8000, 0xFF00, 0x0000 })
        {
            auto crash = midiBytes;
            // In a standard MIDI file the division is the big-endian 16-bit word at bytes 12 and
            // 13, after the "MThd" tag, the chunk length, the format and the track count. A file
            // shorter than 14 bytes gets no division seeds.
            if (crash.getSize() < 14)
                break;
            // The high byte goes first, so 0xE200 is written as 0xE2 then 0x00.
            crash[12] = static_cast<char> (division >> 8);
            crash[13] = static_cast<char> (division & 0xff);
            // The name carries the division in hex and the step, for example
            // "division-e200-0.25.mid".
            seed ("MidiFileFuzzer", "division-" + juce::String::toHexString (division) + "-" + step + ".mid", crash);
        }

        // The ABC seed is the two leading bytes followed by the unaltered sequence.
        abcInput.append (midiBytes.getData(), midiBytes.getSize());
        seed ("AbcExportFuzzer", "sequence-" + juce::String (step), abcInput);
    }
}

void csvSeeds()
{
    // Three lines from the program's own writer. The last has a number below 1, the minimum
    // ProgramChangeCsvFuzzer requires of every line it reads back.
    seed ("ProgramChangeCsvFuzzer", "programs",
          ProgramChangeCsv::write (
              { { "Test Pipes", "USER", 1 }, { "Highland", "Factory", 12 }, { "No number", "USER", -1 } }));
    // A finding kept: a first name beginning with a byte-order mark lost it when written and read back.
    seed ("ProgramChangeCsvFuzzer", "marked-first-name", juce::MemoryBlock ("\xef\xbb\xbf\xef\xbb\xbfH;;9", 10));
}

void zipSeeds (const juce::File& library)
{
    // The stored test archive and the built-in metronome library, taken as they are.
    seed ("ZipLibraryFuzzer", "test-archive", fileBytes (library.getChildFile ("TestArchive.VNL")));
    seed ("ZipLibraryFuzzer", "metronome",
          juce::MemoryBlock (StoredLibraries::metronome_zip, static_cast<size_t> (StoredLibraries::metronome_zipSize)));

    // A third archive, built by the program's library writer from a chanter, a generated sound and
    // a preset list under one folder.
    LibraryWriter writer;
    writer.addFile ("small/small.cht", fileBytes (library.getChildFile ("Extra/small.cht")));
    writer.addAudio ("small/a.wav", tone (1, 200), 44100.0, {});
    writer.addFile ("small/presets.PST", fileBytes (library.getChildFile ("TestPipes/TestPresets.PST")));
    seed ("ZipLibraryFuzzer", "written", writer.createArchive());
}

/** Names as an archive from Windows unpacks them, and each other kind of byte that is not UTF-8. */
void textSeeds()
{
    // "\xe2" "ascii" is split because a is a hex digit, and an unbroken "\xe2ascii" would read on
    // into the escape.
    const char* names[] = { "Musique \xe0 jouer.txt", "\x80", "\xc0\xaf", "\xe2" "ascii", "cut\xe2\x82",
                            "\xfe\xff", "\xed\xa0\x80", "\xf4\x90\x80\x80", "Cornemuse \xc3\xa9t\xc3\xa9.PST" };
    // Seeds are named name-1, name-2 and so on, in array order.
    int number = 0;
    for (auto* name : names)
        seed ("SystemTextFuzzer", "name-" + juce::String (++number), juce::MemoryBlock (name, std::strlen (name)));
}

/** Programs for the string-building harness: a step's number, then its operands
    (a length byte before raw bytes, four bytes for a code point). A number
    below zero adds only an operand, the next of the step before. */
void frameworkTextSeeds()
{
    auto step = [] (juce::MemoryBlock& program, int number, const std::string& bytes)
    {
        // The step number and the operand length each take one byte, so an operand longer than 255
        // bytes would not fit; every operand below is shorter. For example, step (bytes, 0,
        // "axbx") appends 0x00, 0x04, then a x b x.
        const char code = (char)number, length = (char)bytes.size();
        // A negative number writes no step byte, only one more operand for the step before.
        if (number >= 0)
            program.append (&code, 1);
        program.append (&length, 1);
        program.append (bytes.data(), bytes.size());
    };
    // Operands that contain zero bytes are built as std::string with an explicit length, since a
    // plain literal would stop at the first zero. "\xff\xfe" is split from "A" so that A is not
    // read into the escape.
    const std::pair<const char*, std::vector<std::pair<int, std::string>>> programs[] = {
        { "escapes", { { 12, "A&#xDFFF;&#xD800;B \\ud83d\\ude00 &#xD83D;&#xDE00; \\ud800" } } },
        { "raw-bytes", { { 0, "caf\xc3\xa9 \xff" }, { 1, "\xed\xa0\x80" }, { 16, "" }, { 5, "\xff\xc3" } } },
        { "utf16",
          { { 11,
              std::string ("\xff\xfe"
                           "A\0\x3d\xd8\x00\xde\x3d\xd8",
                           10) },
            { 13, std::string ("\x3d\xd8\x41\x00", 4) } } },
        { "replace", { { 0, "axbx" }, { 7, "x" }, { 6, "\xf4\x90\x80\x80" } } },
        { "backward",
          { { 0, "a\x80" },
            { 18, "\x80" },
            { 19, "\x80x,'y'" },
            { -1, "\xff," },
            { -1, "'" },
            { 20, std::string ("\x00\xdc\x3d\xd8\x00\xde\x00\xde", 8) } } },
    };
    // Each program's steps are joined into one seed named after the program.
    for (const auto& [name, program] : programs)
    {
        juce::MemoryBlock bytes;
        for (const auto& [number, operand] : program)
            step (bytes, number, operand);
        seed ("FrameworkTextFuzzer", name, bytes);
    }
}

/** Hand-written tunes that reach every word interpreter and every repeat layout. */
void bwwSeeds()
{
    // The C string's bytes without its terminator.
    auto text = [] (const char* t) { return juce::MemoryBlock (t, std::strlen (t)); };
    seed ("BwwFuzzer", "march",
          text ("Bagpipe Reader:1.0\r\nMIDINoteMappings,(54,56,58)\r\n"
                "\"A March\",(T,L,0,0,Times New Roman,16,700,0,0,18,0,0,0)\r\n\"Trad.\"\r\nTuneTempo,80\r\n"
                "& sharpf sharpc 2_4 I!'' LA_4 gg B_8 'b dbc C_16 ! tar E_4 '1 F_4 _' ''!I '2 HA_4 _' !t\r\n"
                "& 6_8 LAr_8 ^3s B_8 C_8 D_8 ^3d grp REST_4 echod gst3e hpelhg tgrpd fermatla !I\r\n"));
    seed ("BwwFuzzer", "piobaireachd",
          text ("\"Lament\"\n& C_ I!'' LA_4 pl HG_4 pc C_2 pcbrea cadged E_2 tra B_4 '1 D_4 ^te _' _'\n"
                "! '2 E_4 _' ''!I dare chedari crunl hcrunllabrea darodo16 din\n"));
}

void engineSeeds (const juce::File& library)
{
    // The model over the test library is built before the engine, as PreferencesFuzzer does, and
    // it is destroyed after the engine when the function ends.
    ApplicationModel model (VornSource::applicationCompanions (library));
    auto configuration = ConfigFile::createConfiguration();
    // One configuration document feeds both the configuration reader's harness and the general XML
    // harness.
    seed ("ConfigFileFuzzer", "configuration", XmlFiles::toDocumentBytes (*configuration));
    seed ("XmlFuzzer", "configuration", XmlFiles::toDocumentBytes (*configuration));

    VornSource engine (library);
    // The preferences exactly as a running engine over the test library would write them.
    seed ("PreferencesFuzzer", "preferences",
          XmlFiles::toDocumentBytes (*engine.getPreferences().createPreferencesXml()));
}
} // namespace

/** The page process's messages as the framework writes them, and one in the
    other quotes and number forms its parser reads. */
void pageMessageSeeds()
{
    // Each message is the object {"cmd": command, "params": {...}}, written by the framework's
    // JSON writer on one line.
    auto message = [] (const char* command, std::initializer_list<std::pair<const char*, juce::var>> parameters)
    {
        juce::DynamicObject::Ptr object = new juce::DynamicObject(), inside = new juce::DynamicObject();
        for (auto& [name, value] : parameters)
            inside->setProperty (name, value);
        object->setProperty ("cmd", command);
        object->setProperty ("params", juce::var (inside.get()));
        return bytesOf (juce::JSON::toString (juce::var (object.get()), true));
    };
    seed ("FrameworkJsonFuzzer", "about-to-load",
          message ("pageAboutToLoad", { { "url", "file:///p.html" }, { "decision_id", juce::int64 (140737488355328) } }));
    seed ("FrameworkJsonFuzzer", "finished", message ("pageFinishedLoading", { { "url", "about:blank" } }));
    seed ("FrameworkJsonFuzzer", "network-error",
          message ("pageLoadHadNetworkError",
                   { { "error", juce::String (juce::CharPointer_UTF8 ("Cannot \"open\" \xc3\xa9\n")) } }));
    juce::var nested; // inside the message and its parameters, two levels
    // Each pass wraps the previous value in an array with the level number: level 3 gives [null,
    // 3] and level 4 gives [[null, 3], 4]. Levels 3 to maxDepth add maxDepth - 2 arrays, and the
    // message and its parameters make the other two.
    for (int level = 3; level <= FrameworkJson::maxDepth; ++level)
        nested = juce::Array<juce::var> { nested, juce::var (level) };
    seed ("FrameworkJsonFuzzer", "nested-to-the-limit", message ("x", { { "nested", nested } }));
    seed ("FrameworkJsonFuzzer", "quotes-and-numbers",
          bytesOf (R"({"cmd": "x", "params": ['[{\'"', "]}\"'", "\u00e9\ud83d\ude00", -12.5e-3, 1E+9, [true, null]]})"));
}

/** The installer's what's-new pages with their style sheet, and a page that reaches for everything. */
void pageSeeds()
{
    auto resource = [] (const char* name)
    {
        int size = 0;
        const char* data = CoreResources::getNamedResource (name, size);
        // A size below zero is taken as zero, so the block never gets a negative length.
        return juce::MemoryBlock (data, static_cast<size_t> (juce::jmax (0, size)));
    };
    // Each what's-new page is followed by "--CSS--" and the shared style sheet.
    for (auto* page : { "evolutions_en_html", "evolutions_fr_html" })
        seed ("ConfinedPageFuzzer", page, join (resource (page), "--CSS--", resource ("evolutions_css")));
    seed ("ConfinedPageFuzzer", "reaching",
          bytesOf ("<!-- x --><!DOCTYPE html><html manifest=m><head><meta charset=utf-8><base href=//h/>"
                   "<link rel=stylesheet href=a/b.css media=screen><link rel=preconnect href=//h>"
                   "<meta http-equiv=refresh content=0;url=//h><style><!--</style><link rel=icon href=i>--></style>"
                   "<title><link rel=dns-prefetch href=//h></title></head><body><svg><![CDATA[ > <p title=\"]]>"
                   "<iframe srcdoc='&lt;link rel=preconnect href=//h&gt;'>\"></svg><a href=#x ping=//h>x</a>"
                   "<img src=//h/i onerror=fetch('//h')><script>fetch('//h')</script><object data=x></object>"
                   "--CSS--p{background:url(//h)}@import '//h';</style><link rel=preconnect href=//h>"));
    // The harness's first findings, kept: a document type cut off by the end took in the policy; a '<' of
    // the text opened a tag once the link after it was left out; a tag written again read a name starting
    // with '=' as the value of the attribute before it.
    seed ("ConfinedPageFuzzer", "document-type-cut-off", bytesOf ("<!-- x --><!DOCTYPE <!-- xh"));
    seed ("ConfinedPageFuzzer", "text-before-link", bytesOf ("<<link rel=icon href=i>link rel=preconnect href=//x>"));
    seed ("ConfinedPageFuzzer", "name-after-bare-attribute",
          bytesOf ("<p hidden/=\"x ping=y><img title=\" ping=//x/>"));
}

void korvelSeeds()
{
    // The Korvel writers work on files, so each file is written into scratch and then read back as
    // seed bytes.
    auto scratch = scratchFolder ("korvel-seeds");
    FingeringMapping closed, open;
    closed.setFingeringText ("XXXX?XXX");
    closed.note = -2;
    open.setFingeringText ("OOOOOOOO");
    open.note = 12;
    open.pitch = -893;
    KorvelFiles::writeMapping (scratch.getChildFile ("map.KRM"), { closed, open });
    KorvelFiles::Calibration calibration;
    // Calibration values rise with the index: on is 0, 100, 200 and off is 0, 50, 100 for the
    // first three entries.
    for (size_t i = 0; i < calibration.on.size(); ++i)
    {
        calibration.on[i] = static_cast<int> (100 * i);
        calibration.off[i] = static_cast<int> (50 * i);
    }
    KorvelFiles::writeCalibration (scratch.getChildFile ("calibration.KRP"), calibration);
    seed ("KorvelFilesFuzzer", "map", fileBytes (scratch.getChildFile ("map.KRM")));
    seed ("KorvelFilesFuzzer", "calibration", fileBytes (scratch.getChildFile ("calibration.KRP")));
}

/** Pictures in the forms libpng and libjpeg write (grey, with alpha, colour,
    16 bits, palette; baseline and progressive), a JPEG whose frame declares the
    largest size, and the hand-made PNG of the tests. */
void pictureSeeds()
{
    const cornavox::test::PixelAt gradient = [] (juce::uint32 x, juce::uint32 y)
    {
        // Each channel is cut to a byte, so the values wrap at 256.
        return std::array<juce::uint8, 4> { juce::uint8 (x * 16), juce::uint8 (y * 16), juce::uint8 (x * y),
                                            juce::uint8 (255 - x * 8) };
    };
    seed ("PictureFuzzer", "rgba.png", cornavox::test::pngBytes (12, 9, gradient));
    seed ("PictureFuzzer", "baseline.jpg", cornavox::test::jpegBytes (24, 17, { 200, 120, 40 }));
    seed ("PictureFuzzer", "progressive.jpg",
          cornavox::test::jpegBytes (24, 17, { 20, 120, 240 }, cornavox::test::JpegKind::progressive));
    // A JPEG whose frame declares a 65535 by 65535 picture, for the decoder's size limits.
    seed ("PictureFuzzer", "huge-frame.jpg", cornavox::test::jpegDeclaring (65535, 65535));

    const struct
    {
        const char* name;
        png_uint_32 format;
    } formats[] = {
        { "grey.png", PNG_FORMAT_GRAY },
        { "grey-alpha.png", PNG_FORMAT_GA },
        { "rgb.png", PNG_FORMAT_RGB },
        { "rgba-16.png", PNG_FORMAT_LINEAR_RGB_ALPHA },
        { "palette.png", PNG_FORMAT_RGBA_COLORMAP },
    };
    for (auto& f : formats)
    {
        png_image image {};
        image.version = PNG_IMAGE_VERSION;
        image.width = 12;
        image.height = 9;
        image.format = f.format;
        // Four palette entries, used only by the colour-map format. Its pixels, i % 4, stay within
        // them, while the other formats get i * 7 cut to a byte.
        image.colormap_entries = 4;
        std::vector<juce::uint8> pixels (PNG_IMAGE_SIZE (image));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = juce::uint8 ((f.format & PNG_FORMAT_FLAG_COLORMAP) != 0 ? i % 4 : i * 7);
        std::vector<juce::uint8> colours (PNG_IMAGE_COLORMAP_SIZE (image));
        for (size_t i = 0; i < colours.size(); ++i)
            colours[i] = juce::uint8 (i * 37);
        png_alloc_size_t size = 0;
        // Called first with no buffer, libpng's simplified writer only reports the size the PNG
        // needs. A zero return skips that format.
        if (png_image_write_to_memory (&image, nullptr, &size, 0, pixels.data(), 0, colours.data()) == 0)
            continue;
        juce::MemoryBlock bytes (size);
        // The second call writes into a block of exactly that size, and only a successful write is
        // seeded.
        if (png_image_write_to_memory (&image, bytes.getData(), &size, 0, pixels.data(), 0, colours.data()) != 0)
            seed ("PictureFuzzer", f.name, bytes);
    }
}

/** The device settings the framework's device manager makes of a first
    start, and of a chosen buffer, rate and channel pair, as the application
    saves them. */
void deviceSettingsSeeds()
{
    using cornavox::test::TestDeviceSpec;
    juce::AudioDeviceManager manager;
    manager.addAudioDeviceType (std::make_unique<cornavox::test::TestAudioDeviceType> (
        std::vector<TestDeviceSpec> { TestDeviceSpec { "Four Channels", { 32, 128 }, 128, { 48000.0 }, 4 } }));
    // Starts the manager with no inputs and two outputs on the single test device type.
    manager.initialise (0, 2, nullptr, true, {}, nullptr);

    auto setup = manager.getAudioDeviceSetup();
    auto saveAs = [&] (const char* name)
    {
        DeviceSettingsFile settingsFile;
        // A seed is written only when the state exists and the settings file saved. The seed is
        // that file's bytes as they were saved.
        if (auto state = manager.createStateXml(); state != nullptr && settingsFile.write (*state).wasOk())
            seed ("DeviceSettingsFuzzer", name, fileBytes (DeviceSettingsFile::getFile()));
    };
    // A setup equal to the one in force is no choice to the framework: reopened, it is.
    manager.closeAudioDevice();
    // Closing first makes the same setup count as a choice, so it is applied and saved as the
    // first-start state.
    manager.setAudioDeviceSetup (setup, true);
    saveAs ("first-start");
    setup.bufferSize = 32;
    setup.outputChannels.clear();
    // setRange (2, 2, true) sets bits 2 and 3, the third and fourth outputs. Turning off the
    // default outputs keeps that pair from being replaced.
    setup.outputChannels.setRange (2, 2, true);
    setup.useDefaultOutputChannels = false;
    manager.setAudioDeviceSetup (setup, true);
    saveAs ("chosen");
    manager.closeAudioDevice();
}

int main (int argc, char** argv)
{
    // Exactly one argument, the output folder, is accepted. Anything else prints the usage and
    // exits with code 2.
    if (argc != 2)
    {
        std::cerr << "usage: cornavox-fuzz-seeds OUT" << std::endl;
        return 2;
    }
    juce::StringArray arguments;
    // The arguments are first converted to text, then the output folder is resolved from the
    // working directory. Either failure prints its reason and exits with code 1.
    auto taken = SystemText::arguments (argc, argv, arguments);
    if (taken.wasOk())
        taken = SystemText::fromWorkingDirectory (arguments[0], out);
    if (taken.failed())
    {
        std::cerr << "cornavox-fuzz-seeds: " << taken.getMessage().inEnglish() << std::endl;
        return 1;
    }
    // initialise runs before any writer, and the output folder is made before the first seed.
    initialise();
    out.createDirectory();

    // Every seed function below writes into out. The ones given the library read their inputs from
    // the test library folder.
    const auto& library = testLibraryFolder();
    instrumentSeeds (library);
    xmlSeeds (library);
    presetSeeds (library);
    midiSeeds();
    csvSeeds();
    textSeeds();
    frameworkTextSeeds();
    zipSeeds (library);
    engineSeeds (library);
    deviceSettingsSeeds();
    korvelSeeds();
    bwwSeeds();
    pictureSeeds();
    pageSeeds();
    pageMessageSeeds();
    // Warnings gathered while the seeds were written are taken before the final report.
    takeWarnings();
    std::cout << "seeds written to " << out.getFullPathName() << std::endl;
    return 0;
}
