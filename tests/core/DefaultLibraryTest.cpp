#include "SoundFixtures.h"
#include "engine/LibraryCollection.h"
#include "engine/PeriodEstimator.h"
#include "engine/SampleNote.h"
#include "platform/LibraryLock.h"
#include "support/TestSupport.h"

#include <CoreResources.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sys/stat.h>

#include "BuildPaths.h"

namespace cornavox::test
{

namespace
{
double cents (double a, double b)
{
    return 1200.0 * std::log2 (a / b);
}

/** The largest second difference of x over [from, to): what a click shows as. */
float roughness (const float* x, int from, int to)
{
    float worst = 0.0f;
    for (int i = std::max (from, 1); i + 1 < to; ++i)
        worst = std::max (worst, std::abs (x[i + 1] - 2.0f * x[i] + x[i - 1]));
    return worst;
}

/** The calls that put a file in place, each refused with an errno or let through (0). */
struct Refusals
{
    int renameWithFlags, link, rename;
};

/** Runs cornavox-offline on a file system that refuses the calls of refusals;
    log gets the name of each call refused. */
int runRefusing (const Refusals& refusals, const juce::File& log, const juce::StringArray& args, juce::String& output)
{
    return runOfflineWithEnvironment ({ "LD_PRELOAD=" CORNAVOX_REFUSED_MOVES, preloadingAsanOptions(),
                                        "CORNAVOX_REFUSE_RENAME_FLAGS=" + juce::String (refusals.renameWithFlags),
                                        "CORNAVOX_REFUSE_LINK=" + juce::String (refusals.link),
                                        "CORNAVOX_REFUSE_RENAME=" + juce::String (refusals.rename),
                                        "CORNAVOX_REFUSALS_LOG=" + log.getFullPathName() },
                                      args, output);
}

} // namespace

// Synthesises the pipes and checks that what comes out is a tuned, seamlessly
// looping set of pipes, under Cornavox's own licence.
TEST (DefaultLibrary, InstallsTunedPipesWithSeamlessLoops)
{
    ScratchFolder scratch;
    // A manual and a what's-new page of the user's own stay as they are.
    const auto usersManual = scratch.file ("manuals/manual_es.pdf");
    ASSERT_TRUE (usersManual.getParentDirectory().createDirectory());
    ASSERT_TRUE (usersManual.replaceWithText ("my own notes"));
    ASSERT_TRUE (scratch.file ("local").createDirectory());
    ASSERT_TRUE (scratch.file ("local/evolutions_fr.html").replaceWithText ("mine"));
    juce::String output;
    ASSERT_EQ (runOffline ({ "install-default-library", scratch.folder().getFullPathName() }, output), 0) << output;
    for (auto* dictionary : { "dictionary_en_xml", "dictionary_fr_xml", "dictionary_es_xml" })
    {
        int size = 0;
        auto* data = CoreResources::getNamedResource (dictionary, size);
        ASSERT_NE (data, nullptr) << dictionary;
        auto document = juce::parseXML (juce::String::fromUTF8 (data, size));
        ASSERT_NE (document, nullptr) << dictionary;
        const auto manual = scratch.file (document->getStringAttribute ("user_manual"));
        juce::MemoryBlock bytes;
        ASSERT_TRUE (manual.loadFileAsData (bytes)) << manual.getFullPathName();
        if (manual == usersManual)
            EXPECT_EQ (bytes.toString(), "my own notes");
        else
            EXPECT_TRUE (bytes.getSize() > 4000 && bytes.toString().startsWith ("%PDF-")) << manual.getFullPathName();
    }
    const juce::File pages (CORNAVOX_SOURCE_DIR "/resources/core/pages");
    for (auto* name : { "evolutions_en.html", "evolutions.css" })
        EXPECT_TRUE (scratch.file (juce::String ("local/") + name).hasIdenticalContentTo (pages.getChildFile (name)))
            << name;
    EXPECT_EQ (scratch.file ("local/evolutions_fr.html").loadFileAsString(), "mine");
    const auto licence = scratch.file ("Cornavox Default - licence.txt").loadFileAsString().replace ("\n", " ");
    EXPECT_TRUE (licence.contains ("synthesised by Cornavox") && licence.contains ("GNU General Public License"))
        << licence;

    LibraryCollection collection (scratch.folder());
    ASSERT_EQ (collection.size(), 2);
    auto& library = collection[1];
    ASSERT_EQ (library.getChanterNames(), juce::StringArray ("Cornavox Chanter.CHT"));
    ASSERT_EQ (library.getDroneNames(), juce::StringArray ("Cornavox Drones.DRO"));
    ASSERT_EQ (library.getPresetListNames(), juce::StringArray ("Cornavox Default.PST"));

    RecordedAlerts alerts;
    Instrument chanter ("Cornavox Chanter.CHT", &library);
    Instrument drones ("Cornavox Drones.DRO", &library);
    ASSERT_EQ (chanter.getNumSamples(), 9);
    ASSERT_EQ (drones.getNumSamples(), 2);
    EXPECT_TRUE (alerts.titles.isEmpty()) << alerts.texts.joinIntoString ("\n");

    std::map<juce::String, double> frequencies;
    for (auto* instrument : { &chanter, &drones })
    {
        for (int s = 0; s < instrument->getNumSamples(); ++s)
        {
            auto* sample = instrument->getSample (s);
            SCOPED_TRACE (sample->getName().toStdString());
            frequencies[sample->getName()] = sample->getFrequency();

            // Each sample sounds the note it claims, within a few cents.
            EXPECT_LT (
                std::abs (cents (sample->getFrequency(), 440.0 * std::pow (2.0, (sample->getNote() - 69) / 12.0))),
                10.0);

            SampleNote note (nullptr, 0);
            note.setSample (sample, 0, s, instrument->getName());
            ASSERT_TRUE (sample->isLoaded());
            const int start = sample->getStart(), end = sample->getEnd(), loop = end - start;
            EXPECT_GT (loop, 44100) << "loops of more than a second";
            EXPECT_GT (sample->getCross(), 0);

            // Play from START through the loop junction twice.
            note.startChain (false);
            juce::AudioBuffer<float> out (1, 2 * loop + 4410);
            note.getNextAudioBlock (juce::AudioSourceChannelInfo (out));
            const float* y = out.getReadPointer (0);

            const double period = sample->getSampleRate() / sample->getFrequency();
            for (int at : { 1000, loop - 9000, loop + 1000 })
            {
                auto measured = PeriodEstimator::estimate (y + at, 8192, period * 0.9, period * 1.1);
                EXPECT_LT (std::abs (cents (period, measured)), 3.0) << "at " << at;
            }

            // No click where the loop returns to START: the waveform there is no
            // rougher than the loop body, and the level does not jump.
            const float body = roughness (y, 2000, loop - 2 * sample->getCross());
            for (int junction : { loop, 2 * loop })
            {
                EXPECT_LE (roughness (y, junction - 200, junction + 200), 1.2f * body) << "junction " << junction;
                auto before = out.getRMSLevel (0, junction - 2205, 2205);
                auto after = out.getRMSLevel (0, junction, 2205);
                EXPECT_LT (std::abs (juce::Decibels::gainToDecibels (after / before)), 2.0f) << "junction " << junction;
            }
            // Through the crossfade before each junction the two stretches it
            // blends hold the same waveform: a pair out of phase dips the level
            // in its middle. Windows of whole periods keep the level steady.
            const int window = juce::roundToInt (period * std::ceil (0.02 * sample->getSampleRate() / period));
            const float steady = out.getRMSLevel (0, 2000, loop - 2 * sample->getCross() - 2000);
            for (int junction : { loop, 2 * loop })
                for (int at = junction - sample->getCross(); at + window <= junction; at += window / 2)
                    EXPECT_LT (std::abs (juce::Decibels::gainToDecibels (out.getRMSLevel (0, at, window) / steady)),
                               1.0f)
                        << "crossfade at " << at;

            auto level = out.getRMSLevel (0, 0, loop);
            EXPECT_NEAR (juce::Decibels::gainToDecibels (level), -18.4f, 1.5f) << "levelled";
        }
    }

    // The preset plays the pipes' scale on the recorded low A, drones an octave
    // and two octaves below it.
    juce::String text;
    ASSERT_TRUE (library.readText ("Cornavox Default.PST", text, 1 << 20).wasOk());
    auto list = juce::parseXML (text);
    ASSERT_NE (list, nullptr);
    auto* preset = list->getChildByName ("PRESET");
    ASSERT_NE (preset, nullptr);
    const std::map<juce::String, double> scale { { "Low G", 8.0 / 9.0 }, { "Low A", 1.0 },         { "B", 9.0 / 8.0 },
                                                 { "C", 5.0 / 4.0 },     { "D", 4.0 / 3.0 },       { "E", 3.0 / 2.0 },
                                                 { "F", 5.0 / 3.0 },     { "High G", 16.0 / 9.0 }, { "High A", 2.0 },
                                                 { "Tenor", 0.5 },       { "Bass", 0.25 } };
    int notes = 0;
    for (auto* voice : preset->getChildWithTagNameIterator ("VOICE"))
    {
        for (auto* n : voice->getChildWithTagNameIterator ("NOTE"))
        {
            auto sample = n->getStringAttribute ("SAMPLE");
            ASSERT_EQ (scale.count (sample), 1u) << sample;
            auto sounding = frequencies[sample] * n->getDoubleAttribute ("PITCH");
            EXPECT_LT (std::abs (cents (sounding, frequencies["Low A"] * scale.at (sample))), 0.5) << sample;
            ++notes;
        }
    }
    EXPECT_EQ (notes, 12);

    // Drone 1 is the bass at B-flat 1, drones 2 and 3 the tenors at B-flat 2:
    // the drones' notes in the order the engine numbers them.
    auto* droneVoice = preset->getChildElement (1);
    ASSERT_TRUE (droneVoice != nullptr && droneVoice->getStringAttribute ("ISCHANTER") == "0");
    const struct
    {
        const char* sample;
        int note;
    } expectedDrones[] = { { "Bass", 46 }, { "Tenor", 58 }, { "Tenor", 58 } };
    ASSERT_EQ (droneVoice->getNumChildElements(), 3);
    for (int d = 0; d < 3; ++d)
    {
        SCOPED_TRACE ("drone " + std::to_string (d + 1));
        auto* n = droneVoice->getChildElement (d);
        const auto sample = n->getStringAttribute ("SAMPLE");
        EXPECT_EQ (sample, expectedDrones[d].sample);
        const InstrumentSample* played = nullptr;
        for (int s = 0; s < drones.getNumSamples(); ++s)
            if (drones.getSample (s)->getName() == sample)
                played = drones.getSample (s);
        ASSERT_NE (played, nullptr);
        EXPECT_EQ (played->getNote(), expectedDrones[d].note);
        const double sounding = frequencies[sample] * n->getDoubleAttribute ("PITCH");
        EXPECT_LT (std::abs (cents (sounding, 440.0 * std::pow (2.0, (expectedDrones[d].note - 69) / 12.0))), 10.0);
    }

#if CORNAVOX_OFFLINE_WRITES_PICTURES
    // The picture the preset names lies in the library's picture folder: a PNG
    // whose header gives the art builder's 880 x 540.
    ASSERT_EQ (preset->getStringAttribute ("IMAGE"), "ghb.png");
    juce::MemoryBlock png;
    ASSERT_TRUE (scratch.folder().getChildFile ("bagpipe_img/ghb.png").loadFileAsData (png));
    ASSERT_GT (png.getSize(), 24u);
    auto* bytes = static_cast<const juce::uint8*> (png.getData());
    EXPECT_EQ (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes) + 1, 3), "PNG");
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bytes + 16), 880u);
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bytes + 20), 540u);
#endif
}

// A library already installed is the user's: installing again keeps its
// archive, preset list and all, as it is.
TEST (DefaultLibrary, KeepsAnArchiveAlreadyThere)
{
    ScratchFolder scratch;
    const auto archive = scratch.file ("Cornavox Default.VNL");
    ASSERT_TRUE (archive.replaceWithText ("the user's own"));
    juce::String output;
    ASSERT_EQ (runOffline ({ "install-default-library", scratch.folder().getFullPathName() }, output), 0) << output;
    EXPECT_EQ (archive.loadFileAsString(), "the user's own");
    EXPECT_TRUE (output.contains ("kept as it is")) << output;
}

// Every file the installer writes (the archive, its licence, the preset's
// picture, the manuals, the what's-new pages) is written where it is missing
// and kept where it is there, byte for byte, the user's own in its place
// included. None of them is a file a window writes, so the installation runs
// beside a window that holds the library.
TEST (DefaultLibrary, KeepsEveryFileAlreadyThereAndWritesTheMissingOnes)
{
    ScratchFolder scratch;
    juce::String output;
    ASSERT_EQ (runOffline ({ "install-default-library", scratch.folder().getFullPathName() }, output), 0) << output;
    std::map<juce::String, juce::MemoryBlock> installed;
    for (const auto& entry : juce::RangedDirectoryIterator (scratch.folder(), true, "*", juce::File::findFiles))
        entry.getFile().loadFileAsData (installed[entry.getFile().getRelativePathFrom (scratch.folder())]);
    const juce::String archive ("Cornavox Default.VNL");
    for (auto* name : { "Cornavox Default.VNL", "Cornavox Default - licence.txt", "manuals/manual_en.pdf",
                        "local/evolutions_en.html", "local/evolutions.css" })
        ASSERT_EQ (installed.count (name), 1u) << name;
#if CORNAVOX_OFFLINE_WRITES_PICTURES
    ASSERT_EQ (installed.count ("bagpipe_img/ghb.png"), 1u);
#endif

    // Every other file the user's own, the rest missing; then the other way
    // round. The archive stays the user's (a missing one is synthesised anew).
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        int index = 0;
        for (auto& [name, bytes] : installed)
        {
            const auto file = scratch.file (name);
            if (name == archive || (index++ + round) % 2 == 0)
                ASSERT_TRUE (file.replaceWithText ("the user's own " + name));
            else
                ASSERT_TRUE (file.deleteFile());
        }

        LibraryLock window (scratch.folder());
        ASSERT_EQ (window.getOutcome(), LibraryLock::Outcome::held);
        ASSERT_EQ (runOffline ({ "install-default-library", scratch.folder().getFullPathName() }, output), 0) << output;

        index = 0;
        for (auto& [name, bytes] : installed)
        {
            juce::MemoryBlock now;
            EXPECT_TRUE (scratch.file (name).loadFileAsData (now)) << name;
            if (name == archive || (index++ + round) % 2 == 0)
                EXPECT_EQ (now.toString(), "the user's own " + name);
            else
                EXPECT_TRUE (now == bytes) << name << " was missing and is not written again";
        }
    }
}

// Where the file system can neither rename without replacing nor make a link
// (FAT through FUSE refuses the first with EINVAL, the second with EPERM; a
// kernel or other file systems answer ENOSYS or ENOTSUP), each file is put in
// place by a rename once its name is seen free, and the library installs
// whole. Where even that rename fails, the message says what the file system
// refused, not a permission that is not the cause.
TEST (DefaultLibrary, InstallsWhereARenameCannotRefuseToReplace)
{
    const struct
    {
        const char* what;
        Refusals refusals;
        bool synthesised; // false: the archive is the user's, and only the smaller files are written
        const char* failure; // nullptr: installed
    } cases[] = {
        { "FAT through FUSE", { EINVAL, EPERM, 0 }, true, nullptr },
        { "no such call for the flag, links unsupported", { ENOSYS, ENOTSUP, 0 }, false, nullptr },
        { "the flag unsupported, no such call for links", { ENOTSUP, ENOSYS, 0 }, false, nullptr },
        { "no rename at all",
          { EINVAL, EPERM, EIO },
          false,
          "this file system cannot rename a file without replacing, nor link one, and renaming it where nothing "
          "stood failed: Input/output error" },
    };
    juce::StringArray installed { "Cornavox Default - licence.txt", "manuals/manual_en.pdf", "local/evolutions_en.html",
                                  "local/evolutions.css" };
#if CORNAVOX_OFFLINE_WRITES_PICTURES
    installed.add ("bagpipe_img/ghb.png");
#endif

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScratchFolder scratch;
        const auto library = scratch.file ("library");
        const auto archive = library.getChildFile ("Cornavox Default.VNL");
        if (!c.synthesised)
        {
            ASSERT_TRUE (library.createDirectory().wasOk());
            ASSERT_TRUE (archive.replaceWithText ("the user's own"));
        }
        const auto log = scratch.file ("refused.txt");
        juce::String output;
        const int status
            = runRefusing (c.refusals, log, { "install-default-library", library.getFullPathName() }, output);

        // The calls were refused as asked.
        const auto refused = juce::StringArray::fromLines (log.loadFileAsString().trim());
        EXPECT_TRUE (refused.contains ("renameat2") && refused.contains ("linkat")) << refused.joinIntoString (" ");
        EXPECT_EQ (refused.contains ("renameat"), c.refusals.rename != 0);
        EXPECT_EQ (temporariesUnder (library), juce::StringArray()) << "nothing of a write left behind";

        if (c.failure != nullptr)
        {
            EXPECT_EQ (status, 1) << output;
            const auto licence = library.getChildFile (installed[0]);
            EXPECT_TRUE (output.contains ("Could not write " + licence.getFullPathName() + ": " + c.failure)) << output;
            EXPECT_FALSE (output.contains (std::strerror (c.refusals.link))) << output;
            EXPECT_FALSE (licence.exists());
            continue;
        }

        ASSERT_EQ (status, 0) << output;
        for (auto& name : installed)
            EXPECT_GT (library.getChildFile (name).getSize(), 0) << name;
        EXPECT_TRUE (
            library.getChildFile ("local/evolutions.css")
                .hasIdenticalContentTo (juce::File (CORNAVOX_SOURCE_DIR "/resources/core/pages/evolutions.css")));
        if (!c.synthesised)
        {
            EXPECT_EQ (archive.loadFileAsString(), "the user's own");
            continue;
        }
        LibraryCollection collection (library);
        ASSERT_EQ (collection.size(), 2);
        EXPECT_EQ (collection[1].getChanterNames(), juce::StringArray ("Cornavox Chanter.CHT"));
        EXPECT_EQ (collection[1].getDroneNames(), juce::StringArray ("Cornavox Drones.DRO"));
        EXPECT_EQ (collection[1].getPresetListNames(), juce::StringArray ("Cornavox Default.PST"));
    }
}

// An install killed while it wrote leaves its temporary file (megabytes, for
// the archive); the next install removes those an hour old, even of a file
// that now stands, and keeps a newer one, which another install may be
// writing at this moment. Only regular files are temporaries: a named pipe
// named like one, as old, is not the install's and stays.
TEST (DefaultLibrary, RemovesTheTemporariesOfAnInstallKilledLongAgo)
{
    ScratchFolder scratch;
    for (auto* name : { "Cornavox Default.VNL", "Cornavox Default - licence.txt" })
        ASSERT_TRUE (scratch.file (name).replaceWithText ("the user's own"));
    const auto killedArchive = leaveBehind (scratch.file (".Cornavox Default.VNL.5f3a09c1.tmp"), true);
    const auto killedLicence = leaveBehind (scratch.file (".Cornavox Default - licence.txt.0be7.tmp"), true);
    const auto running = leaveBehind (scratch.file (".Cornavox Default.VNL.77e0.tmp"), false);
    const auto pipe = scratch.file (".Cornavox Default.VNL.0ddba11.tmp");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE (pipe.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (2)));

    juce::String output;
    ASSERT_EQ (runOffline ({ "install-default-library", scratch.folder().getFullPathName() }, output), 0) << output;
    EXPECT_FALSE (killedArchive.exists());
    EXPECT_FALSE (killedLicence.exists());
    EXPECT_TRUE (running.existsAsFile());
    struct stat info
    {
    };
    EXPECT_TRUE (::lstat (pipe.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode));
    for (auto* name : { "Cornavox Default.VNL", "Cornavox Default - licence.txt" })
        EXPECT_EQ (scratch.file (name).loadFileAsString(), "the user's own") << name;
}
} // namespace cornavox::test
