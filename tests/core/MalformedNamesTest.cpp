// Names and values from the system that are not UTF-8 (a Latin-1 name
// unpacked from an old archive, an odd environment value or argument): the
// framework's text conversion once wrote past the string it made of them.
// Every door they come through leaves memory intact (this runs under the
// sanitizers), leaves them out of lists and names them readably.

#include "SoundFixtures.h"
#include "engine/LibraryEntry.h"
#include "platform/AppFolders.h"
#include "platform/FolderEntries.h"
#include "platform/LibraryScan.h"
#include "platform/SafeFileWriter.h"
#include "platform/SystemText.h"
#include "platform/Utf8Text.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cornavox::test
{

namespace
{
struct OddName
{
    std::string bytes;
    const char* readable; // as a message shows it
};

// Each kind of byte sequence that is not UTF-8.
const OddName oddNames[] = {
    { "Musique \xe0 jouer et danser longtemps.txt", "Musique \\xE0 jouer et danser longtemps.txt" }, // Latin-1
    { "\x80lone.PST", "\\x80lone.PST" }, // a continuation byte alone
    { "over\xc0\xaflong.CHT", "over\\xC0\\xAFlong.CHT" }, // '/' in two bytes
    { "\xc1\xbf.CHT", "\\xC1\\xBF.CHT" }, // the other overlong lead
    { "three\xe2"
      "ascii.CTM",
      "three\\xE2ascii.CTM" }, // a three-byte lead, then ASCII
    { "cut\xe2\x82", "cut\\xE2\\x82" }, // a sequence cut by the end of the name
    { "fe\xfe"
      "ff\xff.KRM",
      "fe\\xFEff\\xFF.KRM" },
    { "surrogate\xed\xa0\x80.PST", "surrogate\\xED\\xA0\\x80.PST" }, // half of a UTF-16 pair
    { "past\xf4\x90\x80\x80.PST", "past\\xF4\\x90\\x80\\x80.PST" }, // above U+10FFFF
};

// Text that must come through as it is.
const std::string goodNames[] = { "plain.PST", "Cornemuse \xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5.PST" };

bool wellFormed (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    return Utf8Text::isValid (bytes, std::strlen (bytes));
}

/** Characters as the string's own iteration counts them. */
int charactersOf (const juce::String& text)
{
    int count = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        ++count;
    return count;
}

std::string pathOf (const juce::File& folder, const std::string& name)
{
    return folder.getFullPathName().toStdString() + "/" + name;
}

void makeFile (const std::string& path, const std::string& content = "x")
{
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE (fd, 0) << path;
    ASSERT_EQ (::write (fd, content.data(), content.size()), static_cast<ssize_t> (content.size()));
    ::close (fd);
}

/** A ZIP archive of stored one-byte entries with these names, byte for byte,
    as an archiver on Windows writes one, then comment after its end record. */
juce::MemoryBlock makeStoredZip (const std::vector<std::string>& names, const juce::MemoryBlock& comment)
{
    juce::MemoryOutputStream zip, directory;
    for (auto& name : names)
    {
        const auto offset = static_cast<int> (zip.getPosition());
        const auto header = [&name] (juce::MemoryOutputStream& out, bool central, int at)
        {
            out.writeInt (central ? 0x02014b50 : 0x04034b50);
            if (central)
                out.writeShort (20);
            for (int value : { 20, 0, 0, 0, 0 }) // version, flags, stored, time, date
                out.writeShort (static_cast<short> (value));
            for (int value : { 0, 1, 1 }) // crc, sizes
                out.writeInt (value);
            out.writeShort (static_cast<short> (name.size()));
            out.writeShort (0);
            if (central)
            {
                for (int value : { 0, 0, 0 }) // comment, disk, internal attributes
                    out.writeShort (static_cast<short> (value));
                out.writeInt (0);
                out.writeInt (at);
            }
            out.write (name.data(), name.size());
        };
        header (zip, false, 0);
        zip.writeByte ('x');
        header (directory, true, offset);
    }
    const auto directoryStart = static_cast<int> (zip.getPosition());
    const auto count = static_cast<short> (names.size());
    zip.write (directory.getData(), directory.getDataSize());
    zip.writeInt (0x06054b50);
    for (short value : { short (0), short (0), count, count })
        zip.writeShort (value);
    zip.writeInt (static_cast<int> (directory.getDataSize()));
    zip.writeInt (directoryStart);
    zip.writeShort (static_cast<short> (comment.getSize()));
    zip.write (comment.getData(), comment.getSize());
    return zip.getMemoryBlock();
}

} // namespace

TEST (MalformedNames, TheFrameworkMakesWellFormedTextOfAnyBytes)
{
    for (auto& odd : oddNames)
    {
        const auto& bytes = odd.bytes;
        SCOPED_TRACE (odd.readable);
        const auto* raw = bytes.c_str();
        const auto size = static_cast<int> (bytes.size());
        juce::String appended ("Library/");
        appended += raw;

        const juce::String made[] = {
            juce::String::fromUTF8 (raw),
            juce::String::fromUTF8 (raw, size),
            juce::String (juce::CharPointer_UTF8 (raw)),
            juce::String (juce::CharPointer_UTF8 (raw), juce::CharPointer_UTF8 (raw + size)),
            juce::String (juce::CharPointer_UTF8 (raw), static_cast<size_t> (size)),
            juce::String (bytes),
            appended,
        };
        for (auto& text : made)
        {
            // Each odd byte is one U+FFFD, and the string's length agrees with its characters.
            EXPECT_TRUE (wellFormed (text));
            EXPECT_TRUE (text.containsChar (0xfffd));
            EXPECT_EQ (text.length(), charactersOf (text));
            // What the framework does with a name: change, cut and join it.
            const auto changed = (text.toUpperCase() + "/" + text.substring (1)).replace ("\xef\xbf\xbd", "?");
            EXPECT_TRUE (wellFormed (changed));
        }
        EXPECT_FALSE (juce::CharPointer_UTF8::isValidString (raw, size));
        EXPECT_EQ (SystemText::decode (bytes), std::nullopt);
        EXPECT_EQ (SystemText::readable (bytes), juce::String::fromUTF8 (odd.readable));
    }

    for (auto& good : goodNames)
    {
        const auto text = juce::String::fromUTF8 (good.c_str());
        EXPECT_EQ (text.toStdString(), good);
        EXPECT_EQ (juce::String (good).toStdString(), good);
        EXPECT_EQ (SystemText::decode (good), std::optional<juce::String> (text));
        EXPECT_EQ (SystemText::readable (good), text);
    }
    // Control characters are escaped too, C1 controls (in two bytes) and a zero byte among them.
    const std::pair<std::string, const char*> controls[] = {
        { "tab\tand\nline", "tab\\x09and\\x0Aline" },
        { std::string ("nul\0byte", 8), "nul\\x00byte" },
        { "csi\xc2\x9b"
          "1m\xe0 esc\x1b",
          "csi\\x9B1m\\xE0 esc\\x1B" },
        { "\xc2\xa0past\xc2\x9f", "\xc2\xa0past\\x9F" },
    };
    for (auto& [bytes, readable] : controls)
        EXPECT_EQ (SystemText::readable (bytes), juce::String::fromUTF8 (readable)) << readable;
}

TEST (MalformedNames, FolderListingsLeaveOddNamesOutAndNameThemReadably)
{
    TemporaryHome home;
    ScratchFolder scratch;
    const auto& folder = scratch.folder();
    juce::StringArray expectedOdd;
    for (auto& odd : oddNames)
    {
        makeFile (pathOf (folder, odd.bytes));
        expectedOdd.add (juce::String::fromUTF8 (odd.readable));
    }
    ASSERT_EQ (::mkdir (pathOf (folder, "Dossier \xe9t\xe9").c_str(), 0755), 0);
    expectedOdd.add ("Dossier \\xE9t\\xE9");
    for (auto& good : goodNames)
        makeFile (pathOf (folder, good));
    const int all = static_cast<int> (std::size (oddNames) + std::size (goodNames)) + 1;

    // Our own listing: the text names, and the others apart.
    auto listing = FolderEntries::read (folder);
    ASSERT_TRUE (listing.opened);
    juce::StringArray names;
    for (auto& entry : listing.entries)
    {
        names.add (entry.name);
        EXPECT_TRUE (folder.getChildFile (entry.name).existsAsFile());
        EXPECT_EQ (entry.size, 1);
    }
    names.sort (false);
    juce::StringArray expectedNames;
    for (auto& good : goodNames)
        expectedNames.add (juce::String::fromUTF8 (good.c_str()));
    expectedNames.sort (false);
    EXPECT_EQ (names, expectedNames);
    juce::StringArray odd;
    for (auto& entry : listing.oddEntries)
    {
        odd.add (entry.name);
        EXPECT_EQ (entry.isDirectory, entry.name.startsWith ("Dossier")) << entry.name;
    }
    odd.sort (false);
    expectedOdd.sort (false);
    EXPECT_EQ (odd, expectedOdd);

    // The framework's own iterators, which the file chooser's list and other
    // parts of it use: every name comes out as text.
    int listed = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        EXPECT_TRUE (wellFormed (entry.getFile().getFullPathName()));
        ++listed;
    }
    EXPECT_EQ (listed, all);
    const auto children = folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*");
    EXPECT_EQ (children.size(), all);
    for (auto& child : children)
        EXPECT_TRUE (wellFormed (child.getFullPathName()));

    // The sweep of stale temporaries goes on past them.
    const auto target = folder.getChildFile ("plain.PST");
    const auto stale = folder.getChildFile (".plain.PST.0123abcd.tmp");
    ASSERT_TRUE (stale.replaceWithText ("old"));
    ASSERT_TRUE (stale.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (2)));
    EXPECT_EQ (SafeFileWriter::removeStaleTemporaries (target), 1);
    EXPECT_FALSE (stale.exists());

    // A library's own look for a name in any letter case.
    LibraryEntry entry (folder, true);
    EXPECT_EQ (entry.resolveExisting ("PLAIN.pst"), target);
}

TEST (MalformedNames, NamesInsideAnArchiveComeOutAsText)
{
    // A stored ZIP archive, as a Windows archiver writes one: names in its
    // own code page. And names a hostile one writes: rooted, or climbing out.
    std::vector<std::string> names;
    for (auto& odd : oddNames)
        names.push_back (odd.bytes);
    const std::string outside[]
        = { "../evil.CHT", "/rooted.CHT", "Chanter/../../up.PST", "C:\\drive.CHT", "line\nbreak/../../x.DRO" };
    const char* const outsideShown[]
        = { "../evil.CHT", "/rooted.CHT", "Chanter/../../up.PST", "C:\\drive.CHT", "line\\x0Abreak/../../x.DRO" };
    names.insert (names.end(), std::begin (outside), std::end (outside));
    names.push_back ("../folder/"); // a folder entry: nothing is read from it
    names.push_back ("good.CHT");
    // A zip comment after the directory, which the directory's search must pass over.
    const auto zip = makeStoredZip (names, juce::MemoryBlock ("made on Windows", 15));

    juce::ZipFile archive (new juce::MemoryInputStream (zip.getData(), zip.getSize(), false), true);
    ASSERT_EQ (archive.getNumEntries(), static_cast<int> (names.size()));
    for (int i = 0; i < static_cast<int> (std::size (oddNames)); ++i)
    {
        EXPECT_TRUE (wellFormed (archive.getEntry (i)->filename));
        EXPECT_TRUE (archive.getEntry (i)->filename.containsChar (0xfffd));
    }

    // A library leaves them out (they stand for other names, or for files
    // outside it), with one warning naming each by its bytes, read again from
    // the archive, on disk as in memory.
    TemporaryHome home;
    ScratchFolder scratch;
    const auto file = scratch.file ("Windows.VNL");
    ASSERT_TRUE (file.replaceWithData (zip.getData(), zip.getSize()));
    for (bool inMemory : { false, true })
    {
        SCOPED_TRACE (inMemory ? "in memory" : "on disk");
        RecordedAlerts alerts;
        auto library = inMemory ? std::make_unique<LibraryEntry> (zip.getData(), zip.getSize())
                                : std::make_unique<LibraryEntry> (file, false);
        EXPECT_EQ (library->getChanterNames(), juce::StringArray ("good.CHT"));
        EXPECT_TRUE (library->getPresetListNames().isEmpty());
        EXPECT_TRUE (library->getDroneNames().isEmpty());

        ASSERT_EQ (alerts.titles, juce::StringArray ("File names not read"));
        const auto& text = alerts.texts[0];
        EXPECT_TRUE (inMemory || text.contains (file.getFullPathName())) << text;
        for (auto& odd : oddNames)
            EXPECT_TRUE (text.contains ("\n" + juce::String::fromUTF8 (odd.readable) + " (not UTF-8 text)\n"))
                << odd.readable << "\n"
                << text;
        for (auto* name : outsideShown)
            EXPECT_TRUE (text.contains ("\n" + juce::String (name) + " (outside the archive)")) << name << "\n" << text;
        EXPECT_FALSE (text.containsChar (0xfffd)) << text; // the interface's fonts have no glyph for it
        EXPECT_FALSE (text.contains ("../folder")) << text;
        EXPECT_FALSE (text.contains ("good.CHT")) << text;
    }

    // An archive file is told of once in a run.
    RecordedAlerts again;
    LibraryEntry library (file, false);
    EXPECT_TRUE (again.warnings.isEmpty()) << again.warnings.joinIntoString ("\n");
}

TEST (MalformedNames, NamesInAnArchiveWhoseBytesCannotBeFoundAgainAreShownReadably)
{
    // The framework takes the last end record it meets in the last bytes,
    // the one lowest in each 22 bytes it reads from the end; an archive's
    // comment can hold two, which the framework and a plain search from the
    // end take differently. The names' bytes found then are not those of the
    // framework's entries, and each name is shown from its text.
    const std::vector<std::string> names { "caf\xe9.CHT", "good.CHT" };
    const auto plain = makeStoredZip (names, {});
    const auto directoryStart = static_cast<int> (plain.getSize()) - 22 - 2 * (46 + 8);
    juce::MemoryOutputStream comment;
    comment.writeInt (0x06054b50); // the framework's: the archive's own directory
    for (short value : { short (0), short (0), short (2), short (2) })
        comment.writeShort (value);
    comment.writeInt (2 * (46 + 8));
    comment.writeInt (directoryStart);
    comment.writeInt (0x06054b50); // the last: a directory at the start of the archive
    for (short value : { short (0), short (0), short (2), short (2) })
        comment.writeShort (value);
    comment.writeInt (0);
    comment.writeInt (0);
    comment.writeInt (0);
    ASSERT_EQ (comment.getDataSize(), 44u);
    const auto zip = makeStoredZip (names, comment.getMemoryBlock());

    TemporaryHome home;
    ScratchFolder scratch;
    const auto file = scratch.file ("Commented.VNL");
    ASSERT_TRUE (file.replaceWithData (zip.getData(), zip.getSize()));
    RecordedAlerts alerts;
    LibraryEntry library (file, false);
    EXPECT_EQ (library.getChanterNames(), juce::StringArray ("good.CHT"));
    ASSERT_EQ (alerts.texts.size(), 1);
    EXPECT_TRUE (alerts.texts[0].contains ("\ncaf\\x??.CHT (not UTF-8 text)")) << alerts.texts[0];
    EXPECT_FALSE (alerts.texts[0].containsChar (0xfffd)) << alerts.texts[0];

    EXPECT_EQ (SystemText::shown (juce::String::fromUTF8 ("a\xef\xbf\xbd\xef\xbf\xbd\\x41")), "a\\x??\\x??\\x41");
}

TEST (MalformedNames, TheLibraryScanLeavesThemOutWithOneWarningNamingEach)
{
    TemporaryHome home;
    ScratchFolder scratch;
    const auto& root = scratch.folder();
    const auto oddFolder = pathOf (root, "Cornemuse \xe0 moi");
    ASSERT_EQ (::mkdir (oddFolder.c_str(), 0755), 0);
    makeFile (oddFolder + "/inside.PST"); // not reachable by a name the framework can open
    for (auto& odd : oddNames)
        makeFile (pathOf (root, odd.bytes));
    ASSERT_TRUE (root.getChildFile ("Sub/good.PST").create().wasOk());

    RecordedAlerts alerts;
    const auto found
        = LibraryScan::findFiles (root, true, [] (const juce::String& name) { return name.endsWith (".PST"); });
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0], root.getChildFile ("Sub/good.PST"));

    ASSERT_EQ (alerts.warnings.size(), 1) << alerts.warnings.joinIntoString ("\n");
    EXPECT_EQ (alerts.titles[0], "File names not read");
    const auto& text = alerts.texts[0];
    EXPECT_TRUE (text.contains (root.getFullPathName() + "/Cornemuse \\xE0 moi\n")) << text;
    for (auto& odd : oddNames)
        EXPECT_TRUE (text.contains (root.getFullPathName() + "/" + odd.readable)) << text;

    // Told once in a run, however many scans meet them.
    LibraryScan::findFiles (root, true, [] (const juce::String&) { return true; });
    EXPECT_EQ (alerts.warnings.size(), 1);
}

TEST (MalformedNames, FolderVariablesThatAreNotTextAreRefusedByName)
{
    TemporaryHome home;
    const auto base = home.folder().getFullPathName().toStdString();
    const std::string values[] = { "\xe0", base + "/h\xe0", base + "/" + std::string (300, 'a') + "\xc0\x80/tail" };
    const struct
    {
        const char* variable;
        std::vector<const char*> unset;
    } cases[] = {
        { "CORNAVOX_HOME", {} },
        { "XDG_DATA_HOME", { "CORNAVOX_HOME" } },
        { "HOME", { "CORNAVOX_HOME", "XDG_DATA_HOME" } },
    };
    for (auto& c : cases)
        for (auto& value : values)
        {
            SCOPED_TRACE (juce::String (c.variable) + "=" + SystemText::readable (value));
            std::vector<std::unique_ptr<EnvironmentValue>> environment;
            for (auto* name : c.unset)
                environment.push_back (std::make_unique<EnvironmentValue> (name, std::nullopt));
            environment.push_back (std::make_unique<EnvironmentValue> (c.variable, value));

            const auto check = AppFolders::check();
            EXPECT_TRUE (check.failed());
            EXPECT_TRUE (check.getMessage().inEnglish().startsWith (juce::String (c.variable) + " is \""))
                << check.getMessage().inEnglish();
            EXPECT_TRUE (check.getMessage().inEnglish().contains (SystemText::readable (value)));

            // The framework reads HOME itself: its answer is text all the same.
            EXPECT_TRUE (wellFormed (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName()));
        }

    // A temporary folder that is not text is not used.
    const EnvironmentValue noHome ("CORNAVOX_HOME", std::nullopt), oddTemporary ("TMPDIR", base + "/t\xe0");
    EXPECT_EQ (AppFolders::getTemporaryFolder(), juce::File ("/tmp"));
    EXPECT_TRUE (wellFormed (juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName()));
}

TEST (MalformedNames, OnlyAValueStartingWithASlashIsAbsolute)
{
    TemporaryHome home;
    const auto cwd = home.folder().getChildFile ("work");
    ASSERT_TRUE (cwd.createDirectory().wasOk());
    const WorkingDirectory inside (cwd.getFullPathName().toStdString());
    ASSERT_TRUE (inside.changed);
    const EnvironmentValue userHome ("HOME", home.folder().getChildFile ("user").getFullPathName().toStdString());

    {
        // Only a shell expands '~': the value is a relative path.
        const EnvironmentValue value ("CORNAVOX_HOME", std::string ("~/h"));
        EXPECT_EQ (AppFolders::getProgramFilesFolder().getFullPathName(), cwd.getFullPathName() + "/~/h");
    }
    {
        const EnvironmentValue value ("CORNAVOX_HOME", std::string ("~root/h"));
        EXPECT_EQ (AppFolders::getProgramFilesFolder().getFullPathName(), cwd.getFullPathName() + "/~root/h");
    }
    {
        // A relative XDG_DATA_HOME is ignored.
        const EnvironmentValue noHome ("CORNAVOX_HOME", std::nullopt), value ("XDG_DATA_HOME", std::string ("~/data"));
        EXPECT_EQ (AppFolders::getProgramFilesFolder(), home.folder().getChildFile ("user/.local/share"));
    }
    juce::File file;
    ASSERT_TRUE (SystemText::fromWorkingDirectory ("~x/y.wav", file).wasOk());
    EXPECT_EQ (file.getFullPathName(), cwd.getFullPathName() + "/~x/y.wav");
}

TEST (MalformedNames, AWorkingDirectoryThatIsNotTextIsNeverTakenForAnother)
{
    TemporaryHome home;
    const auto odd = pathOf (home.folder(), "ici \xe0 c\xf4t\xe9");
    ASSERT_EQ (::mkdir (odd.c_str(), 0755), 0);
    const WorkingDirectory inside (odd);
    ASSERT_TRUE (inside.changed);

    EXPECT_TRUE (wellFormed (juce::File::getCurrentWorkingDirectory().getFullPathName()));
    juce::File folder;
    const auto found = SystemText::workingDirectory (folder);
    EXPECT_TRUE (found.failed());
    EXPECT_TRUE (found.getMessage().inEnglish().contains ("ici \\xE0 c\\xF4t\\xE9")) << found.getMessage().inEnglish();

    juce::File file;
    EXPECT_TRUE (SystemText::fromWorkingDirectory ("out.wav", file).failed());
    EXPECT_TRUE (SystemText::fromWorkingDirectory ("/tmp/out.wav", file).wasOk());
    EXPECT_EQ (file, juce::File ("/tmp/out.wav"));

    const EnvironmentValue relative ("CORNAVOX_HOME", std::string ("relhome"));
    const auto check = AppFolders::check();
    EXPECT_TRUE (check.failed());
    EXPECT_TRUE (check.getMessage().inEnglish().startsWith ("CORNAVOX_HOME")) << check.getMessage().inEnglish();
    EXPECT_EQ (::access ((odd + "/relhome").c_str(), F_OK), -1);
}

TEST (MalformedNames, ArgumentsThatAreNotTextAreRefusedClearly)
{
    const char* argv[] = { "program", "--library", "/tmp/x\xe0y", nullptr };
    juce::StringArray texts;
    const auto read = SystemText::arguments (3, argv, texts);
    EXPECT_TRUE (read.failed());
    EXPECT_EQ (read.getMessage().inEnglish(), "argument 2 (/tmp/x\\xE0y) is not UTF-8 text");

    TemporaryHome home;
    juce::String output;
    for (auto& odd : oddNames)
    {
        SCOPED_TRACE (odd.readable);
        EXPECT_EQ (runOfflineWithBytes ({ "presets", "--library", odd.bytes }, output), 1) << output;
        EXPECT_TRUE (output.contains (juce::String ("argument 3 (") + odd.readable + ") is not UTF-8 text")) << output;
    }
    EXPECT_EQ (runOfflineWithBytes ({ "pres\xe9ts" }, output), 1) << output;
    EXPECT_TRUE (output.contains ("argument 1 (pres\\xE9ts) is not UTF-8 text")) << output;
}

TEST (MalformedNames, TheToolsRefuseAHomeThatIsNotTextAndWriteNothing)
{
    TemporaryHome home;
    const auto before = home.folder().findChildFiles (juce::File::findFilesAndDirectories, true, "*").size();
    for (auto* variable : { "CORNAVOX_HOME", "XDG_DATA_HOME" })
    {
        SCOPED_TRACE (variable);
        const auto odd = pathOf (home.folder(), "maison \xe0 moi");
        const EnvironmentValue noHome ("CORNAVOX_HOME", std::nullopt), value (variable, odd);
        juce::String output;
        for (const juce::StringArray args : { juce::StringArray { "presets" }, { "install-default-library" },
                                              { "render", "--seconds", "0.1", "--out", "/dev/null" } })
        {
            EXPECT_EQ (runOffline (args, output), 1) << output;
            EXPECT_TRUE (output.contains (juce::String (variable) + " is \"")) << output;
            EXPECT_TRUE (output.contains ("maison \\xE0 moi")) << output;
        }
        EXPECT_EQ (::access (odd.c_str(), F_OK), -1);
    }
    EXPECT_EQ (home.folder().findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(), before);
}

TEST (MalformedNames, TheToolsWorkOnALibraryHoldingThem)
{
    TemporaryHome home;
    const auto library = AppFolders::getLibraryFolder();
    juce::String output;
    ASSERT_EQ (runOffline ({ "make-test-library", library.getFullPathName() }, output), 0) << output;
    makeFile (pathOf (library, "Musique \xe0 jouer et danser longtemps.txt"));
    const auto oddFolder = pathOf (library, "Cornemuse \xe0 moi");
    ASSERT_EQ (::mkdir (oddFolder.c_str(), 0755), 0);
    makeFile (oddFolder + "/other.CHT", "<CHANTER/>");

    const auto warned = [&library] (const juce::String& text)
    {
        return text.contains ("File names not read")
            && text.contains (library.getFullPathName() + "/Musique \\xE0 jouer et danser longtemps.txt")
            && text.contains (library.getFullPathName() + "/Cornemuse \\xE0 moi");
    };
    EXPECT_EQ (runOffline ({ "list-library" }, output), 0) << output;
    EXPECT_TRUE (output.contains ("TestChanter.CHT")) << output;
    EXPECT_TRUE (warned (output)) << output;
    EXPECT_EQ (runOffline ({ "presets", "--library", library.getFullPathName() }, output), 0) << output;
    EXPECT_TRUE (output.contains ("Test Pipes")) << output;
    EXPECT_TRUE (warned (output)) << output;
}

// A listing's standard output holds its rows alone, for a script to read:
// what the listing has to say besides (names in the library that are not
// UTF-8, a file not read) goes to the standard error, as its warnings do.
TEST (MalformedNames, TheListingsSayWhatTheyLeftOutOnTheStandardErrorAlone)
{
    TemporaryHome home;
    const auto library = AppFolders::getLibraryFolder();
    juce::String output, errors;
    ASSERT_EQ (runOffline ({ "make-test-library", library.getFullPathName() }, output), 0) << output;
    makeFile (pathOf (library, "Musique \xe0 jouer et danser longtemps.txt"));
    makeFile (pathOf (library, "cut.CTM"), "<CHANTER");
    ASSERT_TRUE (library.getChildFile ("vorn_config.xml").replaceWithText ("<VORN_CONFIG"));
    const auto oddName = library.getFullPathName() + "/Musique \\xE0 jouer et danser longtemps.txt";

    const struct
    {
        juce::StringArray args;
        const char* row; // in one of its rows
        juce::StringArray notices;
    } listings[] = {
        { { "presets" }, "\tfolder\t", { "File names not read", oddName } },
        { { "list-library" }, "TestChanter.CHT", { "File names not read", oddName } },
        { { "chanters" },
          "id\tname\t",
          { "File names not read", oddName, "MIDI chanter definition not read",
            library.getFullPathName() + "/cut.CTM" } },
        { { "parameters" }, "MIDI assignment records: ", { "Configuration not read" } },
    };
    for (auto& listing : listings)
    {
        SCOPED_TRACE (listing.args[0]);
        ASSERT_EQ (runOfflineApart (listing.args, output, errors), 0) << output << errors;
        EXPECT_TRUE (output.contains (listing.row)) << output;
        for (auto& notice : listing.notices)
        {
            EXPECT_FALSE (output.contains (notice)) << notice << " among the rows:\n" << output;
            EXPECT_TRUE (errors.contains (notice)) << notice << " not on the standard error:\n" << errors;
        }
    }
}

// A name in UTF-8 may still hold control characters: a terminal's title
// sequence (ESC ] ... BEL), a carriage return that would write over the
// line's start. Wherever the tool names it, on its standard output and
// error, each is escaped and none reaches the terminal.
TEST (MalformedNames, ControlCharactersInANameNeverReachTheTerminal)
{
    TemporaryHome home;
    ScratchFolder scratch;
    const auto name = juce::String ("osc\x1b]0;PWNED\x07"
                                    "cr\rOVERWRITTEN");
    const auto shown = juce::String ("osc\\x1B]0;PWNED\\x07cr\\x0DOVERWRITTEN");
    const auto folder = scratch.file (name), gone = scratch.file (name + " gone");
    const auto out = scratch.file ("out.wav").getFullPathName();

    const struct
    {
        const char* what;
        juce::StringArray args;
        int status;
    } runs[] = {
        { "a library made there", { "make-test-library", folder.getFullPathName() }, 0 },
        { "its listing", { "list-library", folder.getFullPathName() }, 0 },
        { "its preferences not read",
          { "render", "--library", folder.getFullPathName(), "--seconds", "0.01", "--out", out },
          0 },
        { "a MIDI file",
          { "render", "--library", folder.getFullPathName(), "--midi", folder.getFullPathName() + ".mid", "--out",
            out },
          1 },
        { "a tune", { "bww", folder.getFullPathName() + ".bww" }, 1 },
        { "a MIDI file written into it",
          { "note-sequence", "--out", gone.getChildFile ("x.mid").getFullPathName() },
          1 },
        { "a render written into it",
          { "render", "--library", folder.getFullPathName(), "--seconds", "0.01", "--out",
            gone.getChildFile ("x.wav").getFullPathName() },
          1 },
    };
    for (auto& run : runs)
    {
        SCOPED_TRACE (run.what);
        if (const auto preferences = folder.getChildFile ("local/vorn_prefs.xml"); folder.isDirectory())
            ASSERT_TRUE (preferences.getParentDirectory().createDirectory().wasOk()
                         && preferences.replaceWithText ("<VORN_PREFS LastPresetName="));
        juce::String output;
        EXPECT_EQ (runOffline (run.args, output), run.status) << output;
        EXPECT_TRUE (output.contains (shown)) << output;
        EXPECT_FALSE (output.containsAnyOf ("\x1b\x07\r")) << output;
    }
}
} // namespace cornavox::test
