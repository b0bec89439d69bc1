/*
 * Checks how LibraryCollection scans a library folder into one entry for the root, each folder and
 * each archive, and how LibraryEntry opens or writes names inside its folder or archive. Each test
 * builds its files in a ScratchFolder, or builds archives with LibraryWriter, then compares what
 * the collection lists or what createInputStream returns. RecordedAlerts captures the alerts that
 * failed opens raise. The last test times folder lookup at two sizes to check that cost grows
 * linearly.
 */
#include "engine/LibraryCollection.h"
#include "SoundFixtures.h"
#include "engine/LibraryWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace cornavox::test
{

namespace
{
// Flattens an entry into one line (kind, file name, then drone, chanter, preset-list and effect
// names in brackets), so a whole scan compares as one string and a mismatch shows every entry.
juce::String describe (const LibraryEntry& e)
{
    auto list = [] (const juce::StringArray& names) { return "[" + names.joinIntoString (",") + "]"; };
    return (e.isFolder() ? "folder " : "archive ") + juce::File (e.getPath()).getFileName() + " D"
        + list (e.getDroneNames()) + " C" + list (e.getChanterNames()) + " P" + list (e.getPresetListNames()) + " F"
        + list (e.getEffectNames());
}

void touch (const juce::File& file)
{
    // Creating the parent first lets nested names such as Deep/er/drone.dro be written in one
    // call.
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("x");
}
} // namespace

TEST (LibraryCollection, ScanRules)
{
    ScratchFolder scratch;
    auto root = scratch.file ("Library");
    // Extensions vary in case on purpose; the expected list shows that no wav is listed and that
    // Deep, Effects and Sub get no entry.
    for (auto name : { "Pipes/one.DRO", "Pipes/two.CHT", "Pipes/notes.wav", "Lower/small.cht", "Lists/My.Pst",
                       "Deep/er/drone.dro", "Effects/valve.FX", "Sub/ignored.VNL" })
        touch (root.getChildFile (name));

    LibraryWriter archive;
    // Of these, only Chanter.CHT, folder/Inner.DRO, Factory.pst and voice.Fx are expected in the
    // listing; underscore, wav, parent-climbing and rooted names are all dropped.
    for (auto name : { "Chanter.CHT", "_Hidden.CHT", "folder/Inner.DRO", "Factory.pst", "voice.Fx", "sample.wav",
                       "../evil.CHT", "/rooted.CHT" })
        archive.addFile (name, juce::MemoryBlock ("x", 1));
    ASSERT_TRUE (archive.writeArchive (root.getChildFile ("top.vnl")).wasOk());
    ASSERT_TRUE (archive.writeArchive (root.getChildFile ("Top2.VNL")).wasOk());
    // An archive that is not a zip still gets an entry, with every list empty.
    root.getChildFile ("broken.VNL").replaceWithText ("not a zip");

    LibraryCollection collection (root);
    juce::StringArray found;
    for (int i = 0; i < collection.size(); ++i)
        found.add (describe (collection[i]));

    // Order is the root first, then folders, then archives in the order shown.
    const juce::StringArray expected {
        "folder Library D[] C[] P[] F[]",
        "folder er D[drone.dro] C[] P[] F[]",
        "folder Pipes D[one.DRO] C[two.CHT] P[] F[]",
        "folder Lower D[] C[small.cht] P[] F[]",
        "folder Lists D[] C[] P[My.Pst] F[]",
        "archive broken.VNL D[] C[] P[] F[]",
        "archive top.vnl D[folder/Inner.DRO] C[Chanter.CHT] P[Factory.pst] F[voice.Fx]",
        "archive Top2.VNL D[folder/Inner.DRO] C[Chanter.CHT] P[Factory.pst] F[voice.Fx]",
    };
    EXPECT_EQ (found.joinIntoString ("\n"), expected.joinIntoString ("\n"));
    // Eight counts drones and chanters only: drone.dro, one.DRO, two.CHT and small.cht, plus
    // Inner.DRO and Chanter.CHT in each of the two archives; My.Pst and the effects are not
    // counted.
    EXPECT_EQ (collection.countInstruments(), 8);
    // Pipes already sits at index 2, so the lookup returns that entry rather than adding one.
    EXPECT_EQ (&collection.findOrAddFolder (root.getChildFile ("Pipes")), &collection[2]);

    // The stored libraries are appended after the scan, with the metronome library last.
    collection.appendStoredLibraries();
    ASSERT_NE (collection.getValveLibrary(), nullptr);
    EXPECT_EQ (collection.getValveLibrary()->getEffectNames(), juce::StringArray ("vorn.fx"));
    EXPECT_EQ (collection.getMetronomeLibrary()->getEffectNames(), juce::StringArray ("metronome.fx"));
    EXPECT_EQ (&collection[collection.size() - 1], collection.getMetronomeLibrary());
}

TEST (LibraryCollection, EmptyOrMissingFolderGivesOnlyTheRootEntry)
{
    ScratchFolder scratch;
    // Covers both an existing empty folder and a path that does not exist.
    for (auto folder : { scratch.folder(), scratch.file ("missing") })
    {
        LibraryCollection collection (folder);
        ASSERT_EQ (collection.size(), 1);
        EXPECT_TRUE (collection.getRootEntry().isFolder());
        EXPECT_EQ (collection.countInstruments(), 0);
        EXPECT_TRUE (collection.getRootEntry().getPresetListNames().isEmpty());
    }
}

TEST (LibraryEntry, ArchiveNamesMatchExactly)
{
    MemoryLibrary library;
    library.writer.addFile ("samples/Low A.wav", juce::MemoryBlock ("abc", 3));
    library.writer.addFile ("_hidden.wav", juce::MemoryBlock ("abc", 3));
    auto& entry = library.finish();

    RecordedAlerts alerts;
    auto stream = entry.createInputStream ("samples/Low A.wav");
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (stream->readEntireStreamAsString(), "abc");

    // A leading underscore keeps a name out of the lists, but it can still be opened.
    EXPECT_NE (entry.createInputStream ("_hidden.wav"), nullptr) << "unlisted, but it opens by name";
    // Archive lookup is exact: a case change, a missing directory part, dot segments and a rooted
    // path all fail, unlike with folder entries.
    for (auto name : { "samples/low a.wav", "Low A.wav", "samples/../samples/Low A.wav", "/x.wav" })
        EXPECT_EQ (entry.createInputStream (name), nullptr) << name;
    // Each of the four failed opens raises one alert, and the text is the name as requested.
    EXPECT_EQ (alerts.titles[0], "File not found");
    EXPECT_EQ (alerts.texts[0], "samples/low a.wav");
    EXPECT_EQ (alerts.titles.size(), 4);
    // Archive entries refuse writes.
    EXPECT_TRUE (entry.writeFile ("new.CHT", juce::MemoryBlock ("x", 1)).failed());
}

// Found by fuzzing: archive entry names are taken as they stand, and one that
// is not UTF-8 crashed the name checks. Such entries are left out.
TEST (LibraryEntry, ArchiveNamesThatAreNotUtf8AreLeftOut)
{
    LibraryWriter writer;
    writer.addFile ("QQ.CHT", juce::MemoryBlock ("x", 1));
    writer.addFile ("Good.CHT", juce::MemoryBlock ("x", 1));
    auto bytes = writer.createArchive();

    // The name sits in the entry's header and in the central directory.
    auto* data = static_cast<char*> (bytes.getData());
    // The count must reach 2 because the name is stored twice in the zip.
    int patched = 0;
    for (size_t i = 0; i + 6 <= bytes.getSize(); ++i)
        if (std::memcmp (data + i, "QQ.CHT", 6) == 0)
        {
            // Overwriting in place keeps the name's length, so the archive's offsets stay valid
            // while the name stops being UTF-8.
            data[i] = '\xff';
            data[i + 1] = '\xc3';
            ++patched;
        }
    ASSERT_EQ (patched, 2);

    RecordedAlerts alerts;
    LibraryEntry entry (bytes.getData(), bytes.getSize());
    EXPECT_EQ (entry.getChanterNames(), juce::StringArray ("Good.CHT"));
    EXPECT_FALSE (LibraryEntry::isSafeName (juce::String::fromUTF8 ("\xff\xc3.CHT")));
    EXPECT_EQ (entry.createInputStream (juce::String::fromUTF8 ("\xff\xc3.CHT")), nullptr);
}

TEST (LibraryEntry, FolderNamesStayInsideTheLibrary)
{
    ScratchFolder scratch;
    auto root = scratch.file ("Library");
    touch (root.getChildFile ("Pipes/Chanter/LowA.WAV"));
    touch (scratch.file ("outside.wav"));
    // A link inside the library that points outside it, used below to check that links do not
    // escape.
    ASSERT_EQ (::symlink (scratch.file ("outside.wav").getFullPathName().toRawUTF8(),
                          root.getChildFile ("Pipes/link.wav").getFullPathName().toRawUTF8()),
               0);

    LibraryEntry entry (root.getChildFile ("Pipes"), true);
    RecordedAlerts alerts;

    // A name that differs only in case, or uses backslashes, still finds its file.
    for (auto name : { "Chanter/LowA.WAV", "chanter/lowa.wav", "Chanter\\LowA.WAV", "./Chanter/LowA.WAV" })
        EXPECT_NE (entry.createInputStream (name), nullptr) << name;
    EXPECT_TRUE (alerts.titles.isEmpty());

    // Parent segments, an absolute path, the outside link, a drive path and an empty name must all
    // fail.
    for (auto name : { "../outside.wav", "Chanter/../../outside.wav", "/etc/passwd", "link.wav", "C:\\x.wav", "" })
        EXPECT_EQ (entry.createInputStream (name), nullptr) << name;

    EXPECT_EQ (entry.createInputStream ("missing.wav"), nullptr);
    EXPECT_EQ (alerts.titles[alerts.titles.size() - 1], "Sample file not found");
    // The alert text is the folder's full path joined to the requested name with a forward slash.
    EXPECT_EQ (alerts.texts[alerts.texts.size() - 1], root.getChildFile ("Pipes").getFullPathName() + "/missing.wav");

    // A write that climbs out must fail and leave nothing in the library root.
    EXPECT_TRUE (entry.writeFile ("../escape.CHT", juce::MemoryBlock ("x", 1)).failed());
    EXPECT_FALSE (scratch.file ("Library/escape.CHT").exists());

    // A shorter new content leaves no tail of the old one.
    ASSERT_TRUE (entry.writeFile ("Chanter/new.CHT", juce::MemoryBlock ("long content", 12)).wasOk());
    ASSERT_TRUE (entry.writeFile ("Chanter/new.CHT", juce::MemoryBlock ("short", 5)).wasOk());
    EXPECT_EQ (root.getChildFile ("Pipes/Chanter/new.CHT").loadFileAsString(), "short");
}

// Folder entries are found by path in a map: a scan meeting 100,000 folders
// (each twice, as the walks meet them) takes eight times what 12,500 take,
// not 64.
TEST (LibraryCollection, AHundredThousandFoldersAreFoundInLinearTime)
{
    ScratchFolder scratch;
    constexpr int count = 100000;
    std::vector<juce::File> folders;
    for (int i = 0; i < count; ++i)
        folders.push_back (scratch.file ("lib" + juce::String (i)));

    std::unique_ptr<LibraryCollection> collection;
    const auto growth = measureGrowth (
        count, [&] (int) { collection = std::make_unique<LibraryCollection> (scratch.folder()); },
        [&] (int n)
        {
            // Two passes make the second find each folder the first added, so every entry ends
            // with two names.
            for (int pass = 0; pass < 2; ++pass)
                for (int i = 0; i < n; ++i)
                    collection->findOrAddFolder (folders[(size_t)i])
                        .addName (LibraryEntry::FileKind::presetList, "x.PST");
        });

    EXPECT_LT (growth.ratio(), Growth::linearLimit)
        << growth.eighthSeconds << " s, then " << growth.fullSeconds << " s";
    // One entry per folder plus the root.
    ASSERT_EQ (collection->size(), count + 1);
    // Folder i sits at index i + 1 because the root holds index 0, so folders[12345] is entry
    // 12346.
    EXPECT_EQ (&collection->findOrAddFolder (folders[12345]), &(*collection)[12346]);
    EXPECT_EQ ((*collection)[12346].getPresetListNames().size(), 2);
    // Looking up the root folder returns the root entry instead of adding a second one.
    EXPECT_EQ (&collection->findOrAddFolder (scratch.folder()), &collection->getRootEntry());
}
} // namespace cornavox::test
