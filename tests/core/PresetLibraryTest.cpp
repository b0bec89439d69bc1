#include <gtest/gtest.h>

#include "OwnMessageBuilders.h"
#include "engine/LibraryCollection.h"
#include "engine/LibraryWriter.h"
#include "engine/PresetLibrary.h"
#include "params/SoundParameterSet.h"
#include "params/VornBoolParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "params/VornStringParameter.h"
#include "platform/Alerts.h"
#include "platform/LibraryLock.h"
#include "platform/Utf8Text.h"
#include "platform/XmlFiles.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "BuildPaths.h"

namespace cornavox::test
{

namespace
{
/** The engine's side of the seam: the current sound is a counter written into
    every preset it makes; loading records the id and publishes it. Program
    numbers follow the MIDI mapper's list rules. */
struct FakeHost final : PresetHost
{
    explicit FakeHost (VornParameterManager& parameters)
        : presetName (parameters.requireParameter<VornStringParameter> ("PRESET_NAME"))
    {
    }

    std::unique_ptr<juce::XmlElement> createPresetXml() override
    {
        auto preset = std::make_unique<juce::XmlElement> ("PRESET");
        preset->setAttribute ("VERSION", 3);
        preset->setAttribute ("NAME", presetName.getValue());
        preset->setAttribute ("STATE", state);
        return preset;
    }

    void loadPresetById (int id) override
    {
        loaded.add (id);
        library->setCurrentId (id);
        presetName.setValue (library->getPresetName (id), true);
        library->publishCurrentPreset();
    }

    void requestPreset (int id) override { requested.add (id); }

    int getProgramNumberForPreset (const juce::String& name) override
    {
        for (auto& [number, preset] : programs)
            if (preset == name)
                return number;
        return -1;
    }

    void setProgramNumberForPreset (const juce::String& name, int number) override
    {
        programs.erase (std::remove_if (programs.begin(), programs.end(),
                                        [&] (auto& entry) { return entry.first == number || entry.second == name; }),
                        programs.end());
        programs.push_back ({ number, name });
    }

    void assignProgramToCurrentPreset (int number) override
    {
        setProgramNumberForPreset (presetName.getValue(), number);
    }

    void saveProgramChanges() override { ++configurationSaves; }

    VornStringParameter& presetName;
    PresetLibrary* library = nullptr;
    int state = 0;
    juce::Array<int> loaded, requested;
    std::vector<std::pair<int, juce::String>> programs;
    int configurationSaves = 0;
};

/** Records warnings and questions (with the button texts a question names);
    questions are answered from answers (yes when it runs out). */
struct LibraryAlerts final : Alerts::Presenter
{
    LibraryAlerts() { Alerts::setPresenter (this); }
    ~LibraryAlerts() override { Alerts::setPresenter (nullptr); }

    void showWarning (const Message& title, const Message& text) override
    {
        warnings.add (title.inEnglish() + ": " + text.inEnglish());
        texts.push_back (text);
    }

    bool askOkCancel (const Message& title, const Message& text, const Message& okButton,
                      const Message& cancelButton) override
    {
        questions.add (title.inEnglish() + ": " + text.inEnglish()
                       + (okButton.isEmpty() && cancelButton.isEmpty()
                              ? ""
                              : " [" + okButton.inEnglish() + "/" + cancelButton.inEnglish() + "]"));
        if (answers.empty())
            return true;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }

    juce::StringArray warnings, questions;
    std::vector<Message> texts; ///< of the warnings, for their other languages
    std::deque<bool> answers;
};

juce::String presets (const juce::StringArray& names)
{
    juce::String text;
    for (auto& name : names)
        text << "<PRESET VERSION=\"3\" NAME=\"" << name << "\"><VOICE ISCHANTER=\"1\"/></PRESET>";
    return text;
}

juce::String group (const juce::String& name, const juce::StringArray& names)
{
    return "<LIST_GROUP NAME=\"" + name + "\">" + presets (names) + "</LIST_GROUP>";
}

juce::String list (const juce::String& name, const juce::String& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VORN_PRESET_LIST"
        + (name.isEmpty() ? juce::String() : " NAME=\"" + name + "\"") + ">" + children + "</VORN_PRESET_LIST>";
}

class PresetLibraryTest : public ::testing::Test
{
protected:
    ScratchFolder scratch;
    juce::File root = scratch.file ("Library");
    juce::File userList = root.getChildFile ("vorn_preset.PST");
    std::unique_ptr<VornParameterManager> parameters = VornParameterManager::createWith (buildSoundParameters);
    FakeHost host { *parameters };
    LibraryAlerts alerts;
    std::unique_ptr<PresetLibrary> library;

    void writeText (const juce::String& name, const juce::String& text)
    {
        auto file = root.getChildFile (name);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text));
    }

    /** text, then zero bytes up to size (which readers skip): a sparse file,
        cheap to make and to read. */
    void writePadded (const juce::String& name, const juce::String& text, juce::int64 size)
    {
        writeText (name, text);
        ASSERT_EQ (truncate (root.getChildFile (name).getFullPathName().toRawUTF8(), size), 0);
    }

    void writeArchive (const juce::String& name, const juce::String& listText)
    {
        LibraryWriter archive;
        auto xml = juce::parseXML (listText);
        ASSERT_NE (xml, nullptr);
        archive.addXml ("Factory.PST", *xml);
        ASSERT_TRUE (archive.writeArchive (root.getChildFile (name)).wasOk());
    }

    /** Start-up as the engine does it: read, publish, load preset 1001. */
    void load()
    {
        root.createDirectory();
        library = std::make_unique<PresetLibrary> (host, *parameters, root);
        host.library = library.get();
        library->loadPresetLists (LibraryCollection (root));
        library->rebuildPresetParameters();
        if (library->getPreset (1001) != nullptr)
            host.loadPresetById (1001);
    }

    VornStringEnumParameter& listParameter (const char* key)
    {
        return parameters->requireParameter<VornStringEnumParameter> (key);
    }

    /** "id text" items of a list parameter. */
    juce::String items (const char* key)
    {
        auto& p = listParameter (key);
        juce::StringArray result;
        for (int i = 0; i < p.getNumItems(); ++i)
            result.add (juce::String (p.getItemId (i)) + " " + p.getItemText (i));
        return result.joinIntoString (", ");
    }

    /** The folders, each "Name[f]: a, b*" (f for factory folders, * for read-only presets). */
    juce::String folders()
    {
        juce::StringArray result;
        for (int f = 0; f < library->getNumFolders(); ++f)
        {
            auto& folder = *library->getFolder (f);
            juce::StringArray names;
            for (int p = 0; p < folder.size(); ++p)
                names.add (PresetGroup::nameOf (*folder.getPreset (p))
                           + (PresetGroup::isReadOnly (*folder.getPreset (p)) ? "*" : ""));
            result.add (folder.getName() + (folder.isFactory() ? "[f]" : "") + ": " + names.joinIntoString (", "));
        }
        return result.joinIntoString (" | ");
    }

    /** The user list on disk as "Folder: a, b | ...". */
    juce::String userListContent()
    {
        Message error;
        auto xml = XmlFiles::read (userList, error);
        if (xml == nullptr)
            return "unreadable: " + error.inEnglish();
        juce::StringArray result;
        for (auto* g : xml->getChildIterator())
        {
            juce::StringArray names;
            for (auto* p : g->getChildIterator())
                names.add (p->getStringAttribute ("NAME") + (p->getBoolAttribute ("READONLY") ? "*" : ""));
            result.add (g->getTagName() + " " + g->getStringAttribute ("NAME") + ": " + names.joinIntoString (", "));
        }
        return result.joinIntoString (" | ");
    }

    juce::String currentName() { return host.presetName.getValue(); }
};
} // namespace

TEST_F (PresetLibraryTest, LoadingMergesSortsAndNumbersTheFolders)
{
    // The user's list, a folder library (a user list too) and two factory archives.
    writeText ("vorn_preset.PST", list ({}, group ("b", { "b1" }) + group ("Pipes", { "Reel", "Slow Air" })));
    writeText ("Mine/more.PST", list ("A", presets ({ "a2", "A1", "a3" })));
    writeArchive ("One.VNL", list ("Pipes", presets ({ "Reel", "March" })) + "");
    writeArchive ("Two.VNL", list ("Zeta", presets ({ "z" }) + group ("Listed", { "l" })));
    load();

    // User folders by name ignoring case, then factory folders by the order
    // their lists were read. "Pipes" took the factory list's order when it
    // merged, keeping the user's "Reel"; the LIST_GROUP of a factory archive
    // is a user folder of read-only presets.
    EXPECT_EQ (folders(), "A: a2, A1, a3 | b: b1 | Listed: l* | Pipes[f]: Reel, Slow Air, March* | Zeta[f]: z*");
    EXPECT_EQ (library->getStore().size(), 1);
    EXPECT_TRUE (PresetGroup::isReadOnly (*library->getStore().getPreset (0)));
    EXPECT_EQ (library->getPreset (4001)->getFirstChildElement()->getTagName(), "VOICE");

    // Ids by position in the folder list and in the folder.
    EXPECT_EQ (library->findPresetId ("a3"), 1003);
    EXPECT_EQ (library->getPresetName (1003), "a3");
    EXPECT_EQ (library->findPresetId ("March"), 4003);
    EXPECT_EQ (library->findPresetId ("march"), -1);
    EXPECT_EQ (library->getPresetFolderName (4000), "Pipes");
    EXPECT_EQ (library->getPresetCount (0), 3);
    EXPECT_TRUE (library->isPresetReadOnly (4003));
    EXPECT_TRUE (library->isFactoryPreset (4003));
    EXPECT_FALSE (library->isPresetReadOnly (4001));
    for (int unknown : { -1, 0, 999, 1000, 1004, 9001, 6001 })
    {
        EXPECT_EQ (library->getPreset (unknown), nullptr) << unknown;
        EXPECT_EQ (library->getPresetName (unknown), "") << unknown;
        EXPECT_FALSE (library->isPresetReadOnly (unknown)) << unknown;
    }
    EXPECT_EQ (library->getPresetCount (9), 0);

    // The lists: folders sorted by name within user and factory folders, presets by name.
    EXPECT_EQ (items ("PRESET_LIST"),
               "1000 A, 1002 A1, 1001 a2, 1003 a3, 2000 b, 2001 b1, 3000 Listed, 3001 l, "
               "4000 Pipes, 4003 March, 4001 Reel, 4002 Slow Air, 5000 Zeta, 5001 z");
    EXPECT_EQ (items ("PRESET_FOLDER_CHOOSER_LIST"), "1000 A, 2000 b, 3000 Listed, 4000 Pipes, 5000 Zeta");
    EXPECT_EQ (items ("PRESET_LIST_PLUG"),
               "1002 A1, 1001 a2, 1003 a3, 2001 b1, 3001 l, 4003 March, 4001 Reel, "
               "4002 Slow Air, 5001 z");
    EXPECT_EQ (items ("PRESET_CHOOSER_LIST"), items ("PRESET_LIST_PLUG"));
    EXPECT_EQ (listParameter ("PRESET_LIST").getSelectedId(), 1001);
    EXPECT_TRUE (alerts.warnings.isEmpty()) << alerts.warnings.joinIntoString ("\n");
}

TEST_F (PresetLibraryTest, FolderHeadersSortByNameUserFoldersFirst)
{
    // The second folder's third preset has id 2003, its header 2000.
    writeText ("vorn_preset.PST", list ({}, group ("b", { "x", "y", "z" }) + group ("A", { "p" })));
    writeArchive ("F.VNL", list ("Zeta", presets ({ "q" })));
    load();
    EXPECT_EQ (items ("PRESET_FOLDER_CHOOSER_LIST"), "1000 A, 2000 b, 3000 Zeta");
    EXPECT_EQ (library->findPresetId ("z"), 2003);
    EXPECT_EQ (library->getPresetFolderName (2003), "b");
}

TEST_F (PresetLibraryTest, TheUserListHoldsEveryWritablePresetAndNoReadOnlyOne)
{
    writeText ("vorn_preset.PST", list ({}, group ("Pipes", { "Mine" })));
    writeText ("Other/x.PST", list ("Other", presets ({ "o" })));
    writeArchive ("F.VNL", list ("Pipes", presets ({ "Factory", "Mine" })) + "");
    writeArchive ("G.VNL", list ("Only Factory", presets ({ "f" })));
    load();

    ASSERT_TRUE (library->savePresetLists().wasOk());
    EXPECT_EQ (userListContent(), "LIST_GROUP Other: o | LIST_GROUP Pipes: Mine");

    juce::MemoryBlock bytes;
    ASSERT_TRUE (userList.loadFileAsData (bytes));
    auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_EQ (static_cast<const char*> (bytes.getData())[bytes.getSize() - 1], 0);
    EXPECT_FALSE (text.contains ("READONLY"));

    // Read again, the same folders come back.
    auto before = folders();
    load();
    EXPECT_EQ (folders(), before);
}

TEST_F (PresetLibraryTest, UnreadableListsLoseNothing)
{
    const juce::String broken = "<VORN_PRESET_LIST><LIST_GROUP NAME=\"Mine\"><PRESET NAME=\"precious\"";
    writeText ("vorn_preset.PST", broken);
    writeText ("Other/bad.PST", "not xml at all");
    writeText ("Other/empty.PST", list ("Empty", ""));
    writeText ("Other/good.PST", list ("Good", presets ({ "g" })));
    writeText ("Other/mismatched.PST", list ("Odd", "<PRESET NAME=\"o\"><VOICE></NOTE></PRESET>"));
    load();

    EXPECT_EQ (folders(), "Good: g");
    // The user's own list is said as such; the others, whose presets the
    // user may miss as much, in one warning that names them all.
    ASSERT_EQ (alerts.warnings.size(), 2);
    EXPECT_TRUE (alerts.warnings[0].startsWith ("_error: Your preset list " + userList.getFullPathName()))
        << alerts.warnings[0];
    const std::pair<Message::Language, const char*> sentences[] = {
        { Message::Language::english, "These preset lists could not be read, and their presets are not listed:" },
        { Message::Language::french, "Ces listes d'instruments n'ont pas pu être lues" },
        { Message::Language::spanish, "No se han podido leer estas listas de instrumentos" },
    };
    for (auto& [language, sentence] : sentences)
    {
        const auto text = alerts.texts[1].in (language);
        EXPECT_TRUE (text.startsWith (juce::String::fromUTF8 (sentence))) << text;
        for (auto* name : { "Other/bad.PST", "Other/mismatched.PST" })
            EXPECT_TRUE (text.contains ("\n" + root.getChildFile (name).getFullPathName())) << text;
        EXPECT_FALSE (text.contains ("vorn_preset.PST")) << text;
    }
    EXPECT_EQ (library->getLoadProblems().size(), 3u);
    EXPECT_TRUE (english (library->getLoadProblems()).contains ("</NOTE> ends the element <VOICE>"));

    // The first save keeps the unreadable list beside the new one, once.
    ASSERT_TRUE (library->savePresetLists().wasOk());
    ASSERT_TRUE (library->savePresetLists().wasOk());
    EXPECT_EQ (root.getChildFile ("vorn_preset.PST.unreadable").loadFileAsString(), broken);
    EXPECT_EQ (root.findChildFiles (juce::File::findFiles, false, "*.unreadable").size(), 1);
    EXPECT_EQ (userListContent(), "LIST_GROUP Good: g");
}

// Sizes are judged before any list is read: the user's own list is always
// read, the others smallest first while each holds at most 8 MiB and all
// together 16 MiB; one warning names what was left out, which is never read.
// (The lists are padded with trailing zero bytes, which readers skip: sparse
// files on disk, cheap to read.)
TEST_F (PresetLibraryTest, ListsPastWhatAllMayHoldAreLeftOutUnreadWithOneWarning)
{
    constexpr juce::int64 mib = 1024 * 1024;
    const auto padded = [] (const juce::String& text, juce::int64 size)
    {
        juce::MemoryBlock bytes (static_cast<size_t> (size), true);
        const auto held = Utf8Text::bytesOf (text);
        bytes.copyFrom (held.data(), 0, held.size());
        return bytes;
    };

    struct List
    {
        const char* file; ///< a ".VNL" archive holds "Factory.PST"
        const char* folder;
        juce::int64 size;
        juce::int64 announced = -1; ///< an archive's directory lying about the size, when not -1
    };
    struct Case
    {
        const char* name;
        juce::int64 userSize;
        std::vector<List> others;
        const char* expectedFolders;
        juce::StringArray expectedLeftOut;
    };
    const Case cases[] = {
        { "the largest lists are left out",
          4096,
          { { "A/a.PST", "A", 6 * mib },
            { "F.VNL", "F", 6 * mib + mib / 2 },
            { "B/b.PST", "B", 6 * mib },
            { "C/c.PST", "C", 6 * mib },
            { "D/d.PST", "D", 4096 } },
          "A: a | B: b | D: d | Mine: My Pipes",
          { "F.VNL/Factory.PST: 6815744 bytes", "C/c.PST: 6291456 bytes" } },
        { "the user's list is read first, at its largest",
          PresetGroup::maximumUserListBytes,
          { { "A/a.PST", "A", 8 * mib }, { "D/d.PST", "D", 4096 } },
          "D: d | Mine: My Pipes",
          { "A/a.PST: 8388608 bytes, more than is left" } },
        { "a list past what one list may hold",
          4096,
          { { "E/e.PST", "E", 8 * mib + mib / 2 } },
          "Mine: My Pipes",
          { "E/e.PST: 8912896 bytes, more than a list may hold" } },
        { "an archive's list holding more than it announces",
          4096,
          { { "A/a.PST", "A", 6 * mib }, { "F.VNL", "F", 12 * mib, 0 }, { "D/d.PST", "D", 4096 } },
          "A: a | D: d | Mine: My Pipes",
          { "F.VNL/Factory.PST: more than the 0 bytes it announced" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        root.deleteRecursively();
        alerts.warnings.clear();
        writePadded ("vorn_preset.PST", list ({}, group ("Mine", { "My Pipes" })), c.userSize);
        for (auto& other : c.others)
        {
            auto text = list (other.folder, presets ({ juce::String (other.folder).toLowerCase() }));
            if (juce::String (other.file).endsWith (".VNL"))
            {
                LibraryWriter writer;
                writer.addFile ("Factory.PST", padded (text, other.size));
                auto archive = writer.createArchive();
                if (other.announced >= 0)
                {
                    // The uncompressed size in the entry's central directory record
                    // (a reader takes a size above 0 as the most there is to read).
                    auto* bytes = static_cast<char*> (archive.getData());
                    const char record[] = "PK\x01\x02";
                    auto* found = std::search (bytes, bytes + archive.getSize(), record, record + 4);
                    ASSERT_LT (found + 28, bytes + archive.getSize());
                    for (int i = 0; i < 4; ++i)
                        found[24 + i] = static_cast<char> ((other.announced >> (8 * i)) & 0xff);
                }
                ASSERT_TRUE (root.getChildFile (other.file).replaceWithData (archive.getData(), archive.getSize()));
            }
            else
            {
                writePadded (other.file, text, other.size);
            }
        }
        load();

        EXPECT_EQ (folders(), c.expectedFolders);
        ASSERT_EQ (alerts.warnings.size(), 1) << alerts.warnings.joinIntoString ("\n");
        auto problems = english (library->getLoadProblems());
        for (auto& leftOut : c.expectedLeftOut)
        {
            EXPECT_TRUE (alerts.warnings[0].contains (root.getChildFile (leftOut).getFullPathName())) << leftOut;
            EXPECT_TRUE (problems.contains (leftOut)) << problems;
        }
        EXPECT_EQ (static_cast<int> (library->getLoadProblems().size()), c.expectedLeftOut.size()) << problems;
        EXPECT_FALSE (alerts.warnings[0].contains ("vorn_preset.PST"));
    }
}

// The user's own list is read up to its limit; past it, it is refused unread
// with its warning, kept aside at the next save, and leaves every other list
// the room it would have taken (the default library's list was left out as
// "more than is left" behind a refused list of the user's).
TEST_F (PresetLibraryTest, ARefusedUserListIsKeptAndTakesNoRoom)
{
    const auto limit = PresetGroup::maximumUserListBytes;
    const auto userText = list ({}, group ("Mine", { "My Pipes" }));
    writePadded ("vorn_preset.PST", userText, limit + 1);
    writeText ("D/d.PST", list ("D", presets ({ "d" })));
    writeArchive ("F.VNL", list ("F", presets ({ "f" })));
    load();

    EXPECT_EQ (folders(), "D: d | F[f]: f*");
    ASSERT_EQ (alerts.warnings.size(), 1) << alerts.warnings.joinIntoString ("\n");
    EXPECT_TRUE (alerts.warnings[0].contains (userList.getFullPathName() + " could not be read (larger than "
                                              + juce::String (limit) + " bytes)"))
        << alerts.warnings[0];
    EXPECT_EQ (library->getLoadProblems().size(), 1u) << english (library->getLoadProblems());

    // Saving keeps the refused list whole beside the new one.
    ASSERT_TRUE (library->savePresetLists().wasOk());
    EXPECT_EQ (root.getChildFile ("vorn_preset.PST.unreadable").getSize(), limit + 1);
    EXPECT_EQ (userListContent(), "LIST_GROUP D: d");

    // A list of the limit itself is read.
    alerts.warnings.clear();
    writePadded ("vorn_preset.PST", userText, limit);
    load();
    EXPECT_TRUE (folders().contains ("Mine: My Pipes")) << folders();
    EXPECT_FALSE (alerts.warnings.joinIntoString ("\n").contains (userList.getFullPathName()));
}

// The user's list may be a link (to a synchronised folder, say): it is read and
// written through to a regular file wherever that lies; a link to anything
// else is moved aside, never replaced silently; a pipe standing there itself
// is left alone and the save refused. Alike by path and through the library
// folder held, where a link is followed from the folder it lies in.
TEST_F (PresetLibraryTest, ALinkedUserListIsWrittenThroughOrKeptAside)
{
    const auto outside = scratch.file ("Synced");
    const auto target = outside.getChildFile ("presets.PST");
    const juce::String broken = "<VORN_PRESET_LIST><LIST_GROUP NAME=\"Mine\"><PRESET NAME=\"precious\"";
    enum Kind
    {
        linkToList,
        relativeLinkToList,
        linkToBrokenList,
        linkToPipe,
        linkToNothing,
        pipe
    };
    const struct
    {
        Kind kind;
        const char* warned; // in the start-up warning; nullptr: none
        bool saved;
        const char* userListAfter; // what vorn_preset.PST is after the save
        const char* keptAside; // what vorn_preset.PST.unreadable is
    } cases[] = {
        { linkToList, nullptr, true, "link", "missing" },
        { relativeLinkToList, nullptr, true, "link", "missing" },
        { linkToBrokenList, "vorn_preset.PST", true, "link", "file" },
        { linkToPipe, "a named pipe, not a regular file", true, "file", "link" },
        { linkToNothing, "no such file", true, "file", "link" },
        { pipe, "a named pipe, not a regular file", false, "pipe", "missing" },
    };

    auto kindOf = [] (const juce::File& file) -> juce::String
    {
        struct stat info;
        if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return "missing";
        return S_ISLNK (info.st_mode) ? "link" : S_ISFIFO (info.st_mode) ? "pipe" : "file";
    };

    for (const bool held : { false, true })
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.kind) + (held ? ", held" : ", by path"));
            root.deleteRecursively();
            outside.deleteRecursively();
            ASSERT_TRUE (outside.createDirectory().wasOk());
            root.createDirectory();
            std::optional<LibraryLock> window;
            if (held)
                ASSERT_EQ (window.emplace (root).getOutcome(), LibraryLock::Outcome::held);
            writeText ("Other/good.PST", list ("Good", presets ({ "g" })));
            const auto linkTo = [&] (const juce::File& to)
            { ASSERT_EQ (::symlink (to.getFullPathName().toRawUTF8(), userList.getFullPathName().toRawUTF8()), 0); };
            switch (c.kind)
            {
            case linkToList:
                ASSERT_TRUE (target.replaceWithText (list ({}, group ("Mine", { "m" }))));
                linkTo (target);
                break;
            case relativeLinkToList:
                ASSERT_TRUE (target.replaceWithText (list ({}, group ("Mine", { "m" }))));
                ASSERT_EQ (::symlink ("../Synced/presets.PST", userList.getFullPathName().toRawUTF8()), 0);
                break;
            case linkToBrokenList:
                ASSERT_TRUE (target.replaceWithText (broken));
                linkTo (target);
                break;
            case linkToPipe:
                ASSERT_EQ (::mkfifo (target.getFullPathName().toRawUTF8(), 0644), 0);
                linkTo (target);
                break;
            case linkToNothing:
                linkTo (target);
                break;
            case pipe:
                ASSERT_EQ (::mkfifo (userList.getFullPathName().toRawUTF8(), 0644), 0);
                break;
            }
            alerts.warnings.clear();
            load();

            if (c.warned == nullptr)
            {
                EXPECT_TRUE (alerts.warnings.isEmpty()) << alerts.warnings.joinIntoString ("\n");
                EXPECT_EQ (folders(), "Good: g | Mine: m");
            }
            else
            {
                ASSERT_EQ (alerts.warnings.size(), 1) << alerts.warnings.joinIntoString ("\n");
                EXPECT_TRUE (alerts.warnings[0].contains (c.warned)) << alerts.warnings[0];
                EXPECT_EQ (folders(), "Good: g");
            }

            const auto saved = library->savePresetLists();
            EXPECT_EQ (saved.wasOk(), c.saved) << saved.getMessage().inEnglish();
            EXPECT_EQ (kindOf (userList), c.userListAfter);
            EXPECT_EQ (kindOf (userList.getSiblingFile ("vorn_preset.PST.unreadable")), c.keptAside);
            if (c.saved)
                EXPECT_EQ (userListContent(),
                           "LIST_GROUP Good: g"
                               + juce::String (c.kind == linkToList || c.kind == relativeLinkToList
                                                   ? " | LIST_GROUP Mine: m"
                                                   : ""));
            if (c.kind == linkToBrokenList)
            {
                EXPECT_EQ (userList.getSiblingFile ("vorn_preset.PST.unreadable").loadFileAsString(), broken);
                EXPECT_TRUE (target.loadFileAsString().contains ("Good")); // the save went through the link
            }
            if (c.kind == linkToPipe)
                EXPECT_EQ (kindOf (target), "pipe");
        }
}

TEST_F (PresetLibraryTest, AFolderListsAtMost999Presets)
{
    juce::StringArray names;
    for (int i = 0; i < 1000; ++i)
        names.add ("p" + juce::String (i).paddedLeft ('0', 4));
    writeText ("vorn_preset.PST", list ({}, group ("Big", names) + group ("Small", { "s" })));
    load();

    ASSERT_EQ (alerts.warnings.size(), 1);
    EXPECT_TRUE (alerts.warnings[0].contains ("Big"));
    EXPECT_EQ (library->getPresetCount (0), 999);
    EXPECT_EQ (library->findPresetId ("p0998"), 1999);
    EXPECT_EQ (library->findPresetId ("p0999"), -1); // would be 2000, the next folder's header
    EXPECT_EQ (library->findPresetId ("s"), 2001);
    EXPECT_EQ (listParameter ("PRESET_LIST").getNumItems(), 1 + 999 + 1 + 1);

    // Nothing is lost on writing; a new preset in the full folder is refused.
    ASSERT_TRUE (library->savePresetLists().wasOk());
    EXPECT_TRUE (userListContent().contains ("p0999"));
    alerts.warnings.clear();
    EXPECT_FALSE (library->savePresetAs ("new", 0, "Big", false, false, false));
    EXPECT_EQ (alerts.warnings.size(), 1);
    EXPECT_EQ (library->getFolder (0)->size(), 1000);
    // Overwriting in a full folder is fine.
    EXPECT_TRUE (library->savePresetAs ("p0001", 0, "Big", false, true, false));
}

TEST_F (PresetLibraryTest, NextAndPreviousWrapOverHeaders)
{
    writeText ("vorn_preset.PST", list ({}, group ("A", { "a1", "a2" }) + group ("B", { "b1" })));
    load();

    struct Step
    {
        int from;
        bool next;
        int expected;
    } steps[] = { { 1001, true, 1002 },  { 1002, true, 2001 },  { 2001, true, 1001 }, // wraps past the first header
                  { 1001, false, 2001 }, { 2001, false, 1002 }, { 9001, true, 1001 }, // unknown current: first
                  { 9001, false, 2001 } };
    for (auto& s : steps)
    {
        host.requested.clear();
        library->setCurrentId (s.from);
        s.next ? library->selectNextPreset() : library->selectPreviousPreset();
        EXPECT_EQ (host.requested, juce::Array<int> ({ s.expected })) << s.from << (s.next ? " next" : " previous");
    }
}

TEST_F (PresetLibraryTest, NextAndPreviousLeaveASinglePresetAlone)
{
    writeText ("vorn_preset.PST", list ({}, group ("A", { "only" })));
    load();
    library->selectNextPreset();
    library->selectPreviousPreset();
    EXPECT_TRUE (host.requested.isEmpty());

    // No preset at all: nothing is requested either.
    userList.deleteFile();
    load();
    library->selectNextPreset();
    library->selectPreviousPreset();
    EXPECT_TRUE (host.requested.isEmpty());
}

TEST_F (PresetLibraryTest, SavingOverAFactoryPresetThenDeletingRestoresIt)
{
    writeText ("vorn_preset.PST", list ({}, group ("Mine", { "m" })));
    writeArchive ("F.VNL", list ("Factory", presets ({ "Alpha", "Beta" })));
    load();
    ASSERT_EQ (library->findPresetId ("Beta"), 2002);
    host.loadPresetById (2002);

    // A factory preset cannot be deleted.
    library->deletePreset (true);
    EXPECT_EQ (alerts.warnings, juce::StringArray ("_error: _factory_preset_cant_be_deleted"));
    EXPECT_TRUE (alerts.questions.isEmpty());

    // Saved over, the factory version waits in the store and comes back, at
    // the same id, when the user's version is deleted.
    host.state = 7;
    ASSERT_TRUE (library->saveCurrentPreset());
    EXPECT_TRUE (alerts.questions.isEmpty()); // saving the current preset asks nothing
    EXPECT_EQ (host.loaded.getLast(), 2002);
    auto* saved = library->getPreset (2002);
    EXPECT_EQ (saved->getIntAttribute ("STATE"), 7);
    EXPECT_TRUE (PresetGroup::isFactoryPreset (*saved));
    EXPECT_FALSE (PresetGroup::isReadOnly (*saved));
    EXPECT_EQ (library->getStore().size(), 1);
    EXPECT_EQ (userListContent(), "LIST_GROUP Mine: m | LIST_GROUP Factory: Beta");
    EXPECT_TRUE (parameters->requireParameter<VornBoolParameter> ("PRESET_USER").getValue());
    EXPECT_TRUE (parameters->requireParameter<VornBoolParameter> ("PRESET_FACTORY").getValue());

    library->deletePreset (true);
    EXPECT_EQ (alerts.questions[alerts.questions.size() - 1],
               "_deletation_confirmation: _do_you_want_to_delete_the_preset");
    EXPECT_EQ (folders(), "Mine: m | Factory[f]: Alpha*, Beta*");
    EXPECT_EQ (library->getStore().size(), 0);
    EXPECT_EQ (host.loaded.getLast(), 2002);
    EXPECT_EQ (userListContent(), "LIST_GROUP Mine: m");

    // Across a restart the user's version wins the merge, and deleting it
    // still brings the factory version back in its place.
    ASSERT_TRUE (library->saveCurrentPreset());
    load();
    auto id = library->findPresetId ("Beta");
    host.loadPresetById (id);
    EXPECT_EQ (library->getPreset (id)->getIntAttribute ("STATE"), 7);
    library->deletePreset (true);
    EXPECT_EQ (host.loaded.getLast(), id);
    EXPECT_TRUE (library->isPresetReadOnly (id));
    EXPECT_EQ (library->getPresetName (id), "Beta");
    EXPECT_EQ (library->getStore().size(), 0);
    EXPECT_EQ (userListContent(), "LIST_GROUP Mine: m");
}

TEST_F (PresetLibraryTest, DeletingRestoresThePresetReplacedInThatFolder)
{
    // Two factory folders with a preset of one name, each replaced by a user
    // version: each deletion brings back its own folder's factory preset.
    auto userVersion = juce::String ("<PRESET NAME=\"Standard\" FACTORY=\"1\" ORIGIN=\"user\"/>");
    writeText ("vorn_preset.PST",
               list ({},
                     "<LIST_GROUP NAME=\"Highland\">" + userVersion + "</LIST_GROUP>" + "<LIST_GROUP NAME=\"Uilleann\">"
                         + userVersion + "</LIST_GROUP>"));
    writeArchive ("H.VNL", list ("Highland", "<PRESET NAME=\"Standard\" ORIGIN=\"H\"/>"));
    writeArchive ("U.VNL", list ("Uilleann", "<PRESET NAME=\"Standard\" ORIGIN=\"U\"/>"));
    load();
    ASSERT_EQ (library->getStore().size(), 2);

    for (auto [folder, origin] : { std::pair { 1, "U" }, std::pair { 0, "H" } })
    {
        auto id = PresetLibrary::idOf (folder, 0);
        host.loadPresetById (id);
        library->deletePreset (true);
        EXPECT_EQ (library->getPreset (id)->getStringAttribute ("ORIGIN"), origin);
    }
    EXPECT_EQ (library->getStore().size(), 0);
}

TEST_F (PresetLibraryTest, DeletingAsksFirstAndReloadsTheFirstPreset)
{
    writeText ("vorn_preset.PST", list ({}, group ("A", { "a1", "a2" }) + group ("B", { "b1" })));
    load();
    host.loadPresetById (1002);

    alerts.answers = { false };
    library->deletePreset (true);
    EXPECT_EQ (folders(), "A: a1, a2 | B: b1");

    library->deletePreset (true);
    EXPECT_EQ (folders(), "A: a1 | B: b1");
    EXPECT_EQ (host.loaded.getLast(), 1001);
    EXPECT_EQ (items ("PRESET_LIST"), "1000 A, 1001 a1, 2000 B, 2001 b1");

    // Emptied folders stay, unlisted; the last preset of all leaves nothing to load.
    library->deletePreset (true);
    EXPECT_EQ (host.loaded.getLast(), 2001);
    library->deletePreset (true);
    EXPECT_EQ (folders(), "A:  | B: ");
    EXPECT_EQ (items ("PRESET_LIST"), "");
    EXPECT_EQ (userListContent(), "");
    library->deletePreset (true); // nothing left: nothing happens
}

TEST_F (PresetLibraryTest, SaveAsRefusesOrAsksBeforeChangingAnything)
{
    writeText ("vorn_preset.PST",
               list ({}, group ("A", { "a1", "a2" }) + group ("B", { "b1", "b2" }) + group ("C", { "c1" })));
    load();
    host.loadPresetById (1001); // a1
    host.programs = { { 5, "a1" } };
    auto listBefore = userList.loadFileAsString();

    struct Case
    {
        const char* name;
        int folder;
        bool rename, confirmed;
        std::vector<bool> answers;
        const char* alert;
    } refusals[] = {
        { "c1", 1, false, false, {}, "_Existing_preset: _A_preset_with_the_same_name_already_exists_in_other_folder" },
        { "a2", 1, false, false, {}, "_Existing_preset: _You_can't_make_a_copy_of_a_preset_with_the_same_name" },
        { "b1",
          1,
          false,
          false,
          { false },
          "_Overwrite_confirmation: _Do_you_want_to_overwrite_the_preset? [_Overwrite/_cancel]" },
        { "b1", 1, true, false, { true, false }, "_deletation_confirmation: _do_you_want_to_delete_the_preset" },
        { "new", 1, true, false, { false }, "_deletation_confirmation: _do_you_want_to_delete_the_preset" },
        { "", -1, false, true, {}, "Preset not saved: A preset needs a name: nothing was saved." },
    };
    for (auto& c : refusals)
    {
        SCOPED_TRACE (c.name);
        alerts.warnings.clear();
        alerts.questions.clear();
        alerts.answers.assign (c.answers.begin(), c.answers.end());
        EXPECT_FALSE (library->savePresetAs (c.name, c.folder, "B", c.rename, c.confirmed, false));
        auto shown = alerts.warnings;
        shown.addArray (alerts.questions);
        EXPECT_EQ (shown.joinIntoString (" / ").fromLastOccurrenceOf (" / ", false, false), c.alert);
        EXPECT_EQ (currentName(), "a1");
        EXPECT_EQ (folders(), "A: a1, a2 | B: b1, b2 | C: c1");
        EXPECT_EQ (userList.loadFileAsString(), listBefore);
        EXPECT_EQ (host.programs.size(), 1u);
    }
}

TEST_F (PresetLibraryTest, SaveAsStoresNewRenamedAndOverwrittenPresets)
{
    writeText ("vorn_preset.PST", list ({}, group ("A", { "a1", "a2", "a3" }) + group ("B", { "b1" })));
    load();
    host.loadPresetById (1001);
    host.programs = { { 5, "a1" } };

    // A copy under a new name, in another folder.
    host.state = 1;
    ASSERT_TRUE (library->savePresetAs ("copy", 1, "B", false, false, false));
    EXPECT_EQ (folders(), "A: a1, a2, a3 | B: b1, copy");
    EXPECT_EQ (host.loaded.getLast(), 2002);
    EXPECT_EQ (currentName(), "copy");
    EXPECT_EQ (library->getPreset (2002)->getIntAttribute ("STATE"), 1);
    EXPECT_EQ (listParameter ("PRESET_LIST").getSelectedId(), 2002);

    // Rename within the folder: the old preset goes, its program number follows.
    host.loadPresetById (1001);
    host.state = 2;
    ASSERT_TRUE (library->savePresetAs ("renamed", 0, "A", true, false, false));
    EXPECT_EQ (folders(), "A: a2, a3, renamed | B: b1, copy");
    EXPECT_EQ (host.programs, (std::vector<std::pair<int, juce::String>> { { 5, "renamed" } }));
    EXPECT_EQ (host.configurationSaves, 1);
    EXPECT_EQ (host.loaded.getLast(), 1003);

    // Rename onto another preset of the folder: it is overwritten where it
    // stands after the deletion moved it.
    host.loadPresetById (1001); // a2
    host.state = 3;
    alerts.questions.clear();
    ASSERT_TRUE (library->savePresetAs ("renamed", 0, "A", true, false, false));
    EXPECT_EQ (alerts.questions.size(), 2); // overwrite, then delete
    EXPECT_EQ (folders(), "A: a3, renamed | B: b1, copy");
    EXPECT_EQ (library->getPreset (1002)->getIntAttribute ("STATE"), 3);
    EXPECT_EQ (host.loaded.getLast(), 1002);

    // Rename to its own name: stored again, nothing else touched.
    host.state = 4;
    ASSERT_TRUE (library->savePresetAs ("renamed", 0, "A", true, true, false));
    EXPECT_EQ (folders(), "A: a3, renamed | B: b1, copy");
    EXPECT_EQ (library->getPreset (1002)->getIntAttribute ("STATE"), 4);

    // Rename into a new folder.
    host.loadPresetById (2001); // b1
    ASSERT_TRUE (library->savePresetAs ("moved", -1, "0 First", true, false, false));
    EXPECT_EQ (folders(), "0 First: moved | A: a3, renamed | B: copy");
    EXPECT_EQ (host.loaded.getLast(), 1001);
    EXPECT_EQ (userListContent(), "LIST_GROUP 0 First: moved | LIST_GROUP A: a3, renamed | LIST_GROUP B: copy");
}

TEST_F (PresetLibraryTest, RefusedChangesChangeNothingAndSayWhatWasNotDone)
{
    writeText ("vorn_preset.PST", list ({}, group ("A", { "a1", "a2" })));
    load();
    host.programs = { { 5, "a1" } };
    auto csv = scratch.file ("pc.CSV");
    ASSERT_TRUE (library->exportProgramChangeList (csv).wasOk());
    const auto listBefore = userList.loadFileAsString();

    library->refuseChanges (Messages::systemError ("Another window saves."));

    const struct
    {
        const char* shown;
        std::function<void()> command;
    } commands[] = {
        { "Preset not saved: Another window saves.",
          [&] { EXPECT_FALSE (library->savePresetAs ("new", 0, "A", false, false, false)); } },
        { "Preset not saved: Another window saves.",
          [&] { EXPECT_FALSE (library->savePresetAs ("renamed", 0, "A", true, true, false)); } },
        { "Preset not saved: Another window saves.", [&] { EXPECT_FALSE (library->saveCurrentPreset()); } },
        { "Preset not deleted: Another window saves.", [&] { library->deletePreset (true); } },
        { "Program changes not imported: Another window saves.",
          [&] { EXPECT_TRUE (library->importProgramChangeList (csv).failed()); } },
    };
    for (auto& c : commands)
    {
        SCOPED_TRACE (c.shown);
        alerts.warnings.clear();
        host.programs = { { 9, "a2" } };
        c.command();
        EXPECT_EQ (alerts.warnings, juce::StringArray (c.shown));
        EXPECT_TRUE (alerts.questions.isEmpty()); // nothing is asked before a refusal
        EXPECT_EQ (folders(), "A: a1, a2");
        EXPECT_EQ (currentName(), "a1");
        EXPECT_EQ (host.programs, (std::vector<std::pair<int, juce::String>> { { 9, "a2" } }));
        EXPECT_EQ (host.configurationSaves, 0);
        EXPECT_EQ (userList.loadFileAsString(), listBefore);
    }
}

TEST_F (PresetLibraryTest, ExportAndImportOnePreset)
{
    writeText ("vorn_preset.PST", list ({}, group ("A", { "a1" })));
    writeArchive ("F.VNL", list ("Factory", presets ({ "f" })));
    load();
    host.loadPresetById (2001);

    auto exported = scratch.file ("out/f.PST");
    ASSERT_TRUE (library->exportCurrentPreset (exported).wasOk());
    auto xml = juce::parseXML (exported);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("NAME"), "f");
    EXPECT_EQ (xml->getNumChildElements(), 1);

    // Its own name exists: the id; then saved under a new name as a user preset.
    EXPECT_EQ (library->readPresetForImport (exported), 2001);
    EXPECT_EQ (library->getImportedPresetName(), "f");
    xml->getFirstChildElement()->setAttribute ("IMAGE", "../../pictures/uil.png");
    ASSERT_TRUE (xml->writeTo (exported));
    EXPECT_EQ (library->readPresetForImport (exported), 2001);
    host.loadPresetById (1001);
    ASSERT_TRUE (library->savePresetAs ("imported", 0, "A", false, false, true));
    auto* imported = library->getPreset (1002);
    ASSERT_NE (imported, nullptr);
    EXPECT_FALSE (PresetGroup::isFactoryPreset (*imported));
    EXPECT_FALSE (PresetGroup::isReadOnly (*imported));
    EXPECT_EQ (imported->getStringAttribute ("IMAGE"), "uil.png");
    EXPECT_EQ (imported->getChildByName ("VOICE") != nullptr, true);
    EXPECT_EQ (library->getImportedPresetName(), "");
    EXPECT_FALSE (library->savePresetAs ("again", 0, "A", false, false, true)); // nothing kept any more

    // Two presets, none, or no list at all: -2, the kept element stays, and
    // a warning says why.
    EXPECT_EQ (library->readPresetForImport (exported), 2001);
    writeText ("two.PST", list ("x", presets ({ "p", "q" })));
    writeText ("none.PST", list ("x", ""));
    writeText ("empty-group.PST", list ("x", group ("G", {}) + group ("H", { "h" })));
    writeText ("broken.PST", "<VORN_PRESET_LIST><PRESET");
    const struct
    {
        const char *name, *why;
    } refused[] = {
        { "two.PST", "more than one preset in the list (an exported preset is a list of one)" },
        { "none.PST", "no preset in the list" },
        { "empty-group.PST", "no preset in the list" },
        { "broken.PST", "the document is cut short" },
        { "missing.PST", "no such file" },
    };
    for (auto& r : refused)
    {
        SCOPED_TRACE (r.name);
        alerts.warnings.clear();
        const auto file = root.getChildFile (r.name);
        EXPECT_EQ (library->readPresetForImport (file), -2);
        EXPECT_EQ (alerts.warnings,
                   juce::StringArray ("Preset not imported: " + file.getFullPathName() + ": " + r.why));
    }
    EXPECT_EQ (library->getImportedPresetName(), "f");
    writeText ("new.PST", list ("x", presets ({ "brand new" })));
    EXPECT_EQ (library->readPresetForImport (root.getChildFile ("new.PST")), -1);

    // A failed export keeps what was there and says so.
    auto blocked = scratch.file ("blocked");
    blocked.getChildFile ("inside").create();
    alerts.warnings.clear();
    EXPECT_TRUE (library->exportCurrentPreset (blocked).failed());
    EXPECT_EQ (alerts.warnings.size(), 1);
    EXPECT_TRUE (blocked.getChildFile ("inside").existsAsFile());
}

TEST_F (PresetLibraryTest, TheFolderChooserFiltersThePresetChooser)
{
    writeText ("vorn_preset.PST", list ({}, group ("A", { "a2", "a1" }) + group ("B", { "b1" })));
    load();

    listParameter ("PRESET_FOLDER_CHOOSER_LIST").selectId (1000, false);
    EXPECT_EQ (items ("PRESET_CHOOSER_LIST"), "1002 a1, 1001 a2");
    listParameter ("PRESET_FOLDER_CHOOSER_LIST").selectId (2000, false);
    EXPECT_EQ (items ("PRESET_CHOOSER_LIST"), "2001 b1");
    library->fillPresetChooser (false);
    EXPECT_EQ (items ("PRESET_CHOOSER_LIST"), "1002 a1, 1001 a2, 2001 b1");
}

TEST_F (PresetLibraryTest, ProgramChangeListsRoundTripEveryNameOnce)
{
    // Accented initials and names differing only in case: each exported once,
    // in an order that ignores case.
    const auto eacute = juce::String::fromUTF8 ("\xc3\xa9");
    const auto Eacute = juce::String::fromUTF8 ("\xc3\x89");
    writeText ("vorn_preset.PST",
               list ({},
                     group ("F", { "b", "A", "c", Eacute + "cosse", eacute + "t" + eacute, "abc", "ABD", "Zz" })
                         + group ("G", { "g" }) + group ("Empty", {})));
    load();
    host.programs = { { 3, "b" }, { 12, eacute + "t" + eacute }, { 7, "ABD" } };

    auto csv = scratch.file ("pc.CSV");
    ASSERT_TRUE (library->exportProgramChangeList (csv).wasOk());
    juce::MemoryOutputStream expected;
    for (auto line : { juce::String ("A;F;"), juce::String ("abc;F;"), juce::String ("ABD;F;7"), juce::String ("b;F;3"),
                       juce::String ("c;F;"), juce::String ("Zz;F;"), Eacute + "cosse;F;",
                       eacute + "t" + eacute + ";F;12", juce::String ("g;G;") })
    {
        expected << line << "\n";
        expected.writeByte (0);
    }
    juce::MemoryBlock bytes;
    ASSERT_TRUE (csv.loadFileAsData (bytes));
    EXPECT_EQ (bytes, expected.getMemoryBlock());

    // Importing it gives every listed number back, and nothing to the others.
    auto before = host.programs;
    host.programs.clear();
    ASSERT_TRUE (library->importProgramChangeList (csv).wasOk());
    std::sort (before.begin(), before.end());
    auto after = host.programs;
    std::sort (after.begin(), after.end());
    EXPECT_EQ (after, before);
    EXPECT_EQ (host.configurationSaves, 1);

    // An unreadable file assigns nothing and says so.
    juce::File notText = scratch.file ("binary.CSV");
    const char notUtf8[] = "x;F;4\n\xff\xff;F;5\n";
    notText.replaceWithData (notUtf8, sizeof (notUtf8) - 1);
    alerts.warnings.clear();
    host.programs.clear();
    EXPECT_TRUE (library->importProgramChangeList (notText).failed());
    EXPECT_TRUE (library->importProgramChangeList (scratch.file ("missing.CSV")).failed());
    EXPECT_TRUE (host.programs.empty());
    EXPECT_EQ (alerts.warnings.size(), 2);
}

TEST_F (PresetLibraryTest, AProgramChangeListOfNamesFromSurrogateReferencesIsWellFormedText)
{
    // A list shared by another piper or written by a tool may name a preset
    // with references to UTF-16 surrogates, which UTF-8 cannot carry: the
    // exported list holds its lines, with U+FFFD for each, and nothing after them.
    writeText ("vorn_preset.PST", list ({}, group ("F", { "A&#xDFFF;&#xD800;B", "&#xD83D;&#xDE00;" })));
    load();

    auto csv = scratch.file ("pc.CSV");
    ASSERT_TRUE (library->exportProgramChangeList (csv).wasOk());
    juce::MemoryBlock bytes;
    ASSERT_TRUE (csv.loadFileAsData (bytes));
    const char expected[] = "A\xef\xbf\xbd\xef\xbf\xbd" // a zero byte ends each line
                            "B;F;\n\0\xf0\x9f\x98\x80;F;\n";
    EXPECT_EQ (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()),
               std::string (expected, sizeof (expected)));
}

TEST_F (PresetLibraryTest, ThePresetsCommandListsFoldersAndIds)
{
    writeText ("vorn_preset.PST", list ({}, group ("Mine", { "m2", "m1" })));
    writeArchive ("F.VNL", list ("Factory", presets ({ "f" })));
    writeText ("Bad/broken.PST", "<nope");

    juce::String output;
    ASSERT_EQ (runOffline ({ "presets", "--library", root.getFullPathName() }, output), 0) << output;
    juce::StringArray lines, problems;
    for (auto& line : juce::StringArray::fromLines (output.trim()))
        (line.startsWith ("unreadable preset list: ") ? problems : lines).add (line);
    EXPECT_EQ (problems.size(), 1) << output;
    EXPECT_EQ (lines.joinIntoString ("\n"),
               "1000\tfolder\tMine\tuser\n"
               "1001\tpreset\tm2\t-\n"
               "1002\tpreset\tm1\t-\n"
               "2000\tfolder\tFactory\tfactory\n"
               "2001\tpreset\tf\tfactory,read-only");
}

// A listing names each list it cannot read once, in words, on the standard
// error: not also in the warning a window would show for it.
TEST_F (PresetLibraryTest, ThePresetsCommandNamesEachListItCannotReadOnceInWords)
{
    writeText ("vorn_preset.PST",
               "<?xml version=\"1.0\"?><VORN_PRESET_LIST><LIST_GROUP NAME=\"Mine\"><PRESET NAME=\"a\"");
    writeText ("Bad/broken.PST", "<nope");
    writePadded ("Big/big.PST", list ("Big", group ("Big", { "b" })), PresetGroup::maximumListBytes + 1);
    writeArchive ("F.VNL", list ("Factory", presets ({ "f" })));

    juce::String output, errors;
    ASSERT_EQ (runOfflineApart ({ "presets", "--library", root.getFullPathName() }, output, errors), 0) << errors;
    EXPECT_TRUE (output.contains ("\tpreset\tf\t")) << output;
    const auto lines = juce::StringArray::fromLines (errors.trim());
    for (auto* name : { "vorn_preset.PST", "Bad/broken.PST", "Big/big.PST" })
    {
        SCOPED_TRACE (name);
        juce::StringArray naming;
        for (auto& line : lines)
            if (line.contains (root.getChildFile (name).getFullPathName()))
                naming.add (line);
        ASSERT_EQ (naming.size(), 1) << errors;
        EXPECT_TRUE (naming[0].startsWith ("unreadable preset list: ")) << naming[0];
    }
    for (auto& line : lines)
        EXPECT_FALSE (line.startsWith ("_")) << "a dictionary's label: " << line;
}

// A library folder that is not there is said to be so: an empty listing
// would claim an empty library, a render that no preset loads, and a save
// would make the folder. A folder without instruments is listed as one,
// which the run script's first start looks for.
TEST_F (PresetLibraryTest, ACommandOnAFolderThatIsNotThereSaysSoAndFails)
{
    root.createDirectory();
    const auto missing = scratch.file ("no such folder"), file = scratch.file ("a file");
    const auto out = scratch.file ("out.wav");
    ASSERT_TRUE (file.replaceWithText ("x"));
    const auto notThere = "the library folder " + missing.getFullPathName() + " does not exist";
    const auto notAFolder = "the library folder " + file.getFullPathName() + " is not a folder";
    const struct
    {
        juce::StringArray args;
        juce::String problem;
    } cases[] = {
        { { "presets", "--library", missing.getFullPathName() }, notThere },
        { { "list-library", missing.getFullPathName() }, notThere },
        { { "preset-save-loop", "--library", missing.getFullPathName(), "--seconds", "0.1" }, notThere },
        { { "render", "--library", missing.getFullPathName(), "--out", out.getFullPathName() }, notThere },
        { { "presets", "--library", file.getFullPathName() }, notAFolder },
        { { "list-library", file.getFullPathName() }, notAFolder },
        { { "preset-save-loop", "--library", file.getFullPathName(), "--seconds", "0.1" }, notAFolder },
        { { "render", "--library", file.getFullPathName(), "--out", out.getFullPathName() }, notAFolder },
        { { "library-folder", missing.getFullPathName() }, "library-folder takes no arguments" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        juce::String output, errors;
        EXPECT_EQ (runOfflineApart (c.args, output, errors), 1);
        EXPECT_EQ (output, "");
        EXPECT_TRUE (errors.contains (c.problem)) << errors;
        EXPECT_FALSE (missing.exists());
        EXPECT_FALSE (out.exists());
    }

    juce::String output, errors;
    EXPECT_EQ (runOfflineApart ({ "list-library", root.getFullPathName() }, output, errors), 0) << errors;
    EXPECT_TRUE (output.endsWith ("instruments: 0\n")) << output;
}

TEST_F (PresetLibraryTest, AKilledSaveLeavesTheOldOrTheNewList)
{
    // A list large enough that a kill often lands inside a write.
    juce::StringArray names;
    for (int i = 0; i < 400; ++i)
        names.add ("preset " + juce::String (i));
    juce::String children;
    for (auto& name : names)
        children << "<PRESET VERSION=\"3\" NAME=\"" << name << "\"><VOICE ISCHANTER=\"1\">"
                 << juce::String::repeatedString ("<NOTE NAME=\"n\" INSTRUMENT=\"i\" PITCH=\"1.0\" GAIN=\"1.0\"/>", 10)
                 << "</VOICE></PRESET>";
    root.createDirectory();
    ASSERT_TRUE (XmlFiles::write (
                     userList, *juce::parseXML (list ({}, "<LIST_GROUP NAME=\"Mine\">" + children + "</LIST_GROUP>")))
                     .wasOk());
    auto oldContent = "LIST_GROUP Mine: " + names.joinIntoString (", ");
    auto newContent = oldContent + ", Save loop";

    juce::Random random (20240611);
    int killedWhileRunning = 0;
    for (int run = 0; run < 6; ++run)
    {
        juce::ChildProcess process;
        ASSERT_TRUE (process.start (juce::StringArray { CORNAVOX_OFFLINE_TOOL, "preset-save-loop", "--library",
                                                        root.getFullPathName(), "--seconds", "20" },
                                    juce::ChildProcess::wantStdOut));
        // One byte at a time: a larger read waits for the buffer to fill.
        juce::String said;
        char c = 0;
        while (!said.contains ("saving") && process.readProcessOutput (&c, 1) == 1)
            said += juce::String::charToString (c);
        ASSERT_TRUE (said.contains ("saving")) << said;

        juce::Thread::sleep (random.nextInt ({ 1, 120 }));
        killedWhileRunning += process.isRunning() ? 1 : 0;
        process.kill();
        process.waitForProcessToFinish (5000);

        auto content = userListContent();
        EXPECT_TRUE (content == oldContent || content == newContent)
            << "run " << run << ": " << content.substring (0, 200);
    }
    EXPECT_EQ (killedWhileRunning, 6);
}

// A save that fails ends the save loop with the warning the window would
// show, its title in words.
TEST_F (PresetLibraryTest, TheSaveLoopEndsWithTheWarningOfAFailedSave)
{
    writeText (userList.getFileName(),
               list ({}, "<LIST_GROUP NAME=\"Mine\"><PRESET VERSION=\"3\" NAME=\"p\"/></LIST_GROUP>"));
    // The list with one preset more no longer fits.
    const juce::StringArray args { "preset-save-loop", "--library", root.getFullPathName(), "--seconds", "60" };
    juce::String output;
    EXPECT_EQ (runOfflineWithFileSizeLimit (userList.getSize(), args, output), 1) << output;
    EXPECT_TRUE (output.contains ("cornavox-offline: Error: Could not write " + userList.getFullPathName() + ": "))
        << output;
}

// Huge lists inside the size caps load, merge, sort and list in linear or
// n log n time (folders found by name in a map, one pass per merge, sorts in
// place of insertion, list refills through a set of ids), where they took
// minutes: 100,000 items take eight times what 12,500 take, not 64.
TEST_F (PresetLibraryTest, HugeListsLoadInLinearTime)
{
    struct Case
    {
        const char* name;
        int groups, distinctNames, presetsEach; // for n = 100,000 items; a quarter of n scales the first of them
        int expectedFolders, expectedListed, expectedStored;
    };
    const Case cases[] = {
        // Every folder twice: each merges once, its second preset put aside.
        { "folders of one preset", 100000, 50000, 1, 50000, 50000 + 50000, 50000 },
        // One folder twice with the same names: half the presets put aside.
        { "presets in one folder", 2, 1, 50000, 1, 1 + 999, 50000 },
        { "folders of 999 presets", 100, 100, 999, 100, 100 * 1000, 0 },
    };
    constexpr int count = 100000;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto growth = measureGrowth (
            count,
            [&] (int n)
            {
                const bool many = c.groups > 2;
                const int groups = many ? c.groups / (count / n) : c.groups;
                const int names = many ? c.distinctNames / (count / n) : c.distinctNames;
                const int each = many ? c.presetsEach : c.presetsEach / (count / n);
                juce::MemoryOutputStream text; // appending to a juce::String copies it each time
                for (int g = 0; g < groups; ++g)
                {
                    text << "<LIST_GROUP NAME=\"F" << (g % names) << "\">";
                    for (int p = 0; p < each; ++p)
                        text << "<PRESET NAME=\"p" << p << "\"/>";
                    text << "</LIST_GROUP>";
                }
                writeText ("vorn_preset.PST", list ({}, text.toString()));
            },
            [&] (int) { load(); });

        EXPECT_LT (growth.ratio(), Growth::linearLimit)
            << growth.eighthSeconds << " s, then " << growth.fullSeconds << " s";
        EXPECT_EQ (library->getNumFolders(), c.expectedFolders);
        EXPECT_EQ (listParameter ("PRESET_LIST").getNumItems(), c.expectedListed);
        EXPECT_EQ (library->getStore().size(), c.expectedStored);
    }
}
} // namespace cornavox::test
