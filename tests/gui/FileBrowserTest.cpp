// The file chooser's browser: its own listing against the framework's list,
// and the clicks, keys and refreshes a user makes.

#include "GuiFixtures.h"
#include "SmokeHarness.h"

#include "core/SoundFixtures.h"
#include "platform/AppFolders.h"
#include "platform/Utf8Text.h"
#include "ui/VornFileBrowser.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace cornavox::test
{
namespace
{
constexpr int saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;

/** A folder of presets, other files, a hidden file and two folders. */
struct PresetFolder
{
    PresetFolder()
    {
        for (auto* name : { "take 10.PST", "take 2.PST", "Take 1.pst", "notes.txt", ".hidden.PST", "sub/inner.PST" })
            scratch.file (name).create();
        scratch.file ("Archive").createDirectory();
    }

    ScratchFolder scratch;
    juce::WildcardFileFilter filter { "*.PST", "*.*", "Vn Preset files" };
};

juce::StringArray namesIn (const FolderListing& listing)
{
    juce::StringArray names;
    for (int i = 0; i < listing.getNumEntries(); ++i)
        names.add (listing.getEntry (i).filename);
    return names;
}

juce::StringArray namesIn (const juce::DirectoryContentsList& list)
{
    juce::StringArray names;
    for (int i = 0; i < list.getNumFiles(); ++i)
        names.add (list.getFile (i).getFileName());
    return names;
}

/** The places in the browser's folder box, by name. */
juce::StringArray placesOf (VornFileBrowser& browser)
{
    juce::StringArray places;
    for (auto* child : browser.getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*> (child); box != nullptr && box->getName() == "path")
            for (int i = 0; i < box->getNumItems(); ++i)
                places.add (box->getItemText (i));
    return places;
}

struct Heard : juce::FileBrowserListener
{
    void selectionChanged() override { ++selections; }
    void fileClicked (const juce::File& f, const juce::MouseEvent&) override { clicked = f; }
    void fileDoubleClicked (const juce::File& f) override { doubleClicked = f; }
    void browserRootChanged (const juce::File& f) override { root = f; }

    int selections = 0;
    juce::File clicked, doubleClicked, root;
};

/** A browser on a preset folder (or a file of it), laid out at the dialog's
    size, listening, with its folder listed. */
struct BrowserRig
{
    explicit BrowserRig (const char* startFile = nullptr)
        : browser (saveFlags, startFile != nullptr ? folder.scratch.file (startFile) : folder.scratch.folder(),
                   &folder.filter, nullptr)
    {
        browser.setBounds (0, 0, 600, 300);
        browser.addListener (&heard);
        EXPECT_TRUE (listed());
    }
    ~BrowserRig() { browser.removeListener (&heard); }

    bool listed()
    {
        return pumpMessagesUntil ([this] { return !browser.isListing(); });
    }
    int rowOf (const char* name) const { return namesIn (browser.getListing()).indexOf (name); }

    GuiModel model;
    PresetFolder folder;
    VornFileBrowser browser;
    Heard heard;
};

/** The folder a place of the browser's folder box opens, chosen there as a
    user does; juce::File() when no place has that name. */
juce::File placeOpened (VornFileBrowser& browser, const juce::String& name)
{
    for (auto* child : browser.getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*> (child); box != nullptr && box->getName() == "path")
            for (int i = 0; i < box->getNumItems(); ++i)
                if (box->getItemText (i) == name)
                {
                    box->setSelectedId (box->getItemId (i), juce::sendNotificationSync);
                    return browser.getRoot();
                }
    return {};
}

/** A named pipe that nothing writes into, watched: a reader still waiting to
    open it once the deadline has passed is let go (the write end opened and
    closed, so that it reads an empty file) and counted, so that a test of
    code that would wait on it for ever fails instead of hanging. */
class WatchedPipe
{
public:
    WatchedPipe (const juce::File& file, int deadlineMilliseconds)
        : path (file.getFullPathName().toStdString())
    {
        file.getParentDirectory().createDirectory();
        made = ::mkfifo (path.c_str(), 0644) == 0;
        watcher = std::thread (
            [this, deadlineMilliseconds]
            {
                const auto deadline
                    = std::chrono::steady_clock::now() + std::chrono::milliseconds (deadlineMilliseconds);
                while (!stopped.load())
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (20));
                    if (std::chrono::steady_clock::now() < deadline)
                        continue;
                    // Opening the write end without waiting succeeds only while a reader has it open.
                    if (const int fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                    {
                        ::close (fd);
                        ++readersLetGo;
                    }
                }
            });
    }

    ~WatchedPipe()
    {
        stopped.store (true);
        watcher.join();
        ::unlink (path.c_str());
    }

    bool made = false;
    std::atomic<int> readersLetGo { 0 };

private:
    std::string path;
    std::atomic<bool> stopped { false };
    std::thread watcher;
};
} // namespace

TEST (VornFileBrowser, ListsWhatTheFrameworkListsInItsOrder)
{
    for (bool showHidden : { false, true })
    {
        SCOPED_TRACE (showHidden ? "hidden files shown" : "hidden files ignored");
        GuiModel model;
        PresetFolder folder;
        VornFileBrowser ours (saveFlags, folder.scratch.folder(), &folder.filter, nullptr);
        juce::FileBrowserComponent theirs (saveFlags, folder.scratch.folder(), &folder.filter, nullptr);
        if (showHidden)
        {
            const juce::KeyPress toggle ('h', juce::ModifierKeys::commandModifier, 0);
            ours.keyPressed (toggle);
            theirs.keyPressed (toggle);
        }
        auto& reference = theirs.getDisplayComponent()->directoryContentsList;
        auto& hidden = ours.getDisplayComponent()->directoryContentsList;
        // Ours lists the folder again at its framework list's last change
        // message, which comes a moment after that list reads as loaded.
        EXPECT_TRUE (pumpMessagesUntil (
            [&]
            {
                return !ours.isListing() && !reference.isStillLoading() && !hidden.isStillLoading()
                    && namesIn (ours.getListing()) == namesIn (reference);
            }))
            << namesIn (ours.getListing()).joinIntoString ("|") << " against "
            << namesIn (reference).joinIntoString ("|");
        EXPECT_EQ (ours.getListing().getNumEntries(), showHidden ? 6 : 5)
            << namesIn (ours.getListing()).joinIntoString ("|");
        EXPECT_EQ (ours.getListBox().getModel()->getNumRows(), ours.getListing().getNumEntries());
        for (int i = 0; i < hidden.getNumFiles(); ++i)
            EXPECT_TRUE (hidden.getFile (i).isDirectory()) << "the framework's hidden list holds folders only";
    }
}

TEST (VornFileBrowser, ClicksDoubleClicksAndReturnAsTheFrameworkList)
{
    BrowserRig rig;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rig.rowOf ("take 2.PST") >= 0; }));
    auto& list = rig.browser.getListBox();

    // A click on a file names it and tells the listeners.
    Finger (listRow (list, rig.rowOf ("take 2.PST")), { 5, 5 }).press();
    EXPECT_EQ (rig.browser.getSelectedFile (0), rig.folder.scratch.file ("take 2.PST"));
    EXPECT_EQ (rig.heard.clicked, rig.folder.scratch.file ("take 2.PST"));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return rig.heard.selections > 0; }));
    EXPECT_TRUE (rig.browser.currentFileIsValid());

    // A click on a folder keeps the name.
    Finger (listRow (list, rig.rowOf ("Archive")), { 5, 5 }).press();
    EXPECT_EQ (rig.browser.getSelectedFile (0), rig.folder.scratch.file ("take 2.PST"));

    // Return on a file and a double-click on a file go to the listeners.
    list.selectRow (rig.rowOf ("take 10.PST"));
    list.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (rig.heard.doubleClicked, rig.folder.scratch.file ("take 10.PST"));
    {
        Finger finger (listRow (list, rig.rowOf ("Take 1.pst")), { 5, 5 });
        finger.press();
        finger.lift();
        finger.doubleClick();
    }
    EXPECT_EQ (rig.heard.doubleClicked, rig.folder.scratch.file ("Take 1.pst"));

    // A double-click on a folder opens it.
    {
        Finger finger (listRow (list, rig.rowOf ("sub")), { 5, 5 });
        finger.press();
        finger.lift();
        finger.doubleClick();
    }
    EXPECT_EQ (rig.browser.getRoot(), rig.folder.scratch.file ("sub"));
    EXPECT_EQ (rig.heard.root, rig.folder.scratch.file ("sub"));
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        { return !rig.browser.isListing() && rig.browser.getListing().getFolder() == rig.folder.scratch.file ("sub"); },
        5000));
    EXPECT_EQ (namesIn (rig.browser.getListing()), juce::StringArray ("inner.PST"));
}

TEST (VornFileBrowser, FollowsItsFolderAndSelectsTheNamedFile)
{
    // Started at a file: its row is selected once listed.
    {
        BrowserRig atFile ("take 10.PST");
        EXPECT_GE (atFile.rowOf ("take 10.PST"), 0);
        EXPECT_EQ (atFile.browser.getListBox().getSelectedRow(), atFile.rowOf ("take 10.PST"));
    }

    // A file made after the listing appears after refresh, as the dialog's new folder does.
    BrowserRig rig;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rig.rowOf ("take 2.PST") >= 0; }));
    rig.folder.scratch.file ("new.PST").create();
    rig.folder.scratch.file ("New folder").createDirectory();
    rig.browser.refresh();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return rig.rowOf ("new.PST") >= 0 && rig.rowOf ("New folder") >= 0; }));

    // Another folder: no row of the old one stays to be chosen.
    rig.browser.setRoot (rig.folder.scratch.file ("Archive"));
    deliverChanges();
    EXPECT_EQ (rig.rowOf ("take 2.PST"), -1);
    EXPECT_EQ (rig.browser.getListBox().getModel()->getNumRows(), 0);
    EXPECT_TRUE (rig.listed());
    EXPECT_EQ (rig.browser.getListing().getFolder(), rig.folder.scratch.file ("Archive"));
}

TEST (VornFileBrowser, SpeaksTheInterfaceLanguage)
{
    GuiModel model;
    PresetFolder folder;
    const UserHome user;
    ASSERT_TRUE (user.file ("Desktop").createDirectory());
    const auto nbsp = juce::String::charToString (0xa0);
    const struct
    {
        const char* language;
        juce::String caption, home, desktop, sizes;
    } cases[] = {
        { "english", "file:", "Home folder", "Desktop", "0 bytes, 1 byte, 2 bytes, 4.9 KB, 2.9 MB, 3.0 GB" },
        { "français", "fichier" + nbsp + ":", "Dossier personnel", "Bureau",
          "0 octet, 1 octet, 2 octets, 4,9 Ko, 2,9 Mo, 3,0 Go" },
        { "español", "archivo:", "Carpeta personal", "Escritorio", "0 bytes, 1 byte, 2 bytes, 4,9 KB, 2,9 MB, 3,0 GB" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        GuiModel::setLanguage (c.language);
        VornFileBrowser browser (saveFlags, folder.scratch.folder(), &folder.filter, nullptr);

        // The caption the framework attaches to the file name box, and the places of the folder box.
        juce::String caption;
        for (auto* child : browser.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getName() == "f")
                caption = label->getText();
        EXPECT_EQ (caption, c.caption);
        EXPECT_EQ (placesOf (browser), juce::StringArray ("/", c.home, c.desktop));

        juce::StringArray sizes;
        for (juce::int64 bytes : { 0LL, 1LL, 2LL, 5000LL, 3000000LL, 3221225472LL })
            sizes.add (VornFileBrowser::sizeText (bytes));
        EXPECT_EQ (sizes.joinIntoString (", "), c.sizes);
        EXPECT_EQ (VornFileBrowser::timeText (juce::Time (2025, 11, 13, 9, 45)), "13/12/2025 09:45");

        // As the list shows them, a list of 9 MB among them.
        ASSERT_EQ (::truncate (folder.scratch.file ("take 2.PST").getFullPathName().toRawUTF8(), 9437184), 0);
        browser.setSize (800, 400);
        browser.refresh();
        deliverChanges();
        keepForReview (snapshotOf (browser), "file-browser-" + juce::String (c.language).substring (0, 2) + ".png");
    }
    GuiModel::setLanguage ("english");
}

TEST (VornFileBrowser, OpensOnlyOnAFolderThatStandsAndIsNamedInText)
{
    // Started from a folder whose name is not UTF-8, as a terminal in an
    // unpacked Windows archive is: the framework would open in it as it names
    // it, "caf" and U+FFFD, a folder that does not exist.
    GuiModel model;
    const UserHome user;
    const auto scratch = user.scratch.folder().getFullPathName().toStdString();
    ASSERT_EQ (::mkdir ((scratch + "/caf\xe9").c_str(), 0755), 0);
    ASSERT_EQ (::close (::open ((scratch + "/caf\xe9/tune.PST").c_str(), O_WRONLY | O_CREAT, 0644)), 0);
    const WorkingDirectory odd (scratch + "/caf\xe9");
    ASSERT_TRUE (odd.changed);
    const auto asNamed = user.scratch.folder().getChildFile ("caf" + juce::String::charToString (0xfffd));

    // A real folder whose name holds half of a UTF-16 pair, and a path to it
    // as a string holding the same bytes names it.
    ASSERT_EQ (::mkdir ((scratch + "/odd\xed\xa0\x80").c_str(), 0755), 0);
    const auto notText = user.scratch.folder().getChildFile ("odd" + juce::String::charToString (0xd800));

    const auto documents = user.file ("Documents");
    const auto library = AppFolders::getLibraryFolder();
    user.scratch.file ("presets").createDirectory();
    user.scratch.file ("presets/mine.PST").create();

    const struct
    {
        const char* description;
        bool documentsStand;
        juce::File start, root, named; // named: the file in the name box, or the root when it is empty
    } cases[] = {
        { "nothing remembered", true, {}, documents, documents },
        { "nothing remembered, no documents folder", false, {}, library, library },
        { "a file remembered in the working directory as the framework named it", true,
          asNamed.getChildFile ("list.CSV"), documents, documents },
        { "a remembered folder gone", true, user.scratch.file ("gone"), documents, documents },
        { "a remembered folder gone, no documents folder", false, user.scratch.file ("gone"), library, library },
        { "a path that is not text", true, notText, documents, documents },
        { "a file in a path that is not text", true, notText.getChildFile ("x.PST"), documents, documents },
        { "a folder that stands", true, user.scratch.file ("presets"), user.scratch.file ("presets"),
          user.scratch.file ("presets") },
        { "a file that stands", true, user.scratch.file ("presets/mine.PST"), user.scratch.file ("presets"),
          user.scratch.file ("presets/mine.PST") },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        if (c.documentsStand)
            ASSERT_TRUE (documents.createDirectory());
        else
            ASSERT_TRUE (documents.deleteRecursively());
        juce::WildcardFileFilter filter ("*.PST", "*.*", "Vn Preset files");
        VornFileBrowser browser (saveFlags, c.start, &filter, nullptr);
        EXPECT_EQ (browser.getRoot().getFullPathName(), c.root.getFullPathName());
        EXPECT_EQ (browser.getSelectedFile (0).getFullPathName(), c.named.getFullPathName());
        EXPECT_TRUE (pumpMessagesUntil ([&] { return !browser.isListing(); }));
        EXPECT_EQ (browser.getListing().getFolder().getFullPathName(), c.root.getFullPathName());
    }
}

// The documents folder and the desktop as xdg-user-dirs names them, in
// user-dirs.dirs of $XDG_CONFIG_HOME (else ~/.config). The file is read as
// every outside file is: only a regular file, of at most 64 KiB (a named pipe
// would hold the chooser until some program wrote into it); and only a value
// that is "$HOME/..." or absolute, naming a folder in text, is taken (a
// relative one would be taken from the working directory). Else ~/Documents
// and ~/Desktop.
TEST (VornFileBrowser, OpensInTheFoldersUserDirsNamesOnlyFromARegularFileOfSoundValues)
{
    GuiModel model;
    const UserHome user;
    for (auto* name : { "Documents", "Desktop", "Docs", "Desk", "elsewhere/Docs" })
        ASSERT_TRUE (user.file (name).createDirectory());
    const auto notText = user.path + "/D\366cs"; // "Döcs" in Latin-1
    ASSERT_EQ (::mkdir (notText.c_str(), 0755), 0);
    // The working directory holds the folders a relative value would name.
    const auto work = user.scratch.file ("work");
    for (auto* name : { "Docs", "Desk" })
        ASSERT_TRUE (work.getChildFile (name).createDirectory());
    const WorkingDirectory inWork (work.getFullPathName().toStdString());
    ASSERT_TRUE (inWork.changed);

    enum Kind
    {
        none,
        regular,
        pipe,
        folder
    };
    const std::string fromHome = "XDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
    const struct
    {
        const char* description;
        Kind kind;
        std::string content;
        std::string configHome; // XDG_CONFIG_HOME; empty: unset
        const char* documents; // in the home
        const char* desktop;
    } cases[] = {
        { "no user-dirs.dirs", none, {}, {}, "Documents", "Desktop" },
        { "values from the home, as xdg-user-dirs writes them",
          regular,
          "# written by xdg-user-dirs-update\n" + fromHome,
          {},
          "Docs",
          "Desk" },
        { "an absolute value, and the home itself",
          regular,
          "XDG_DOCUMENTS_DIR=\"" + user.path + "/elsewhere/Docs\"\nXDG_DESKTOP_DIR=\"$HOME/\"\n",
          {},
          "elsewhere/Docs",
          "" },
        { "relative values",
          regular,
          "XDG_DOCUMENTS_DIR=\"Docs\"\nXDG_DESKTOP_DIR=\".\"\n",
          {},
          "Documents",
          "Desktop" },
        { "folders that are gone",
          regular,
          "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\nXDG_DESKTOP_DIR=\"/gone\"\n",
          {},
          "Documents",
          "Desktop" },
        { "a folder not named in text", regular, "XDG_DOCUMENTS_DIR=\"$HOME/D\366cs\"\n", {}, "Documents", "Desktop" },
        { "a named pipe", pipe, {}, {}, "Documents", "Desktop" },
        { "a folder", folder, {}, {}, "Documents", "Desktop" },
        { "larger than 64 KiB", regular, std::string (70000, '#') + "\n" + fromHome, {}, "Documents", "Desktop" },
        { "in XDG_CONFIG_HOME", regular, fromHome, user.path + "/elsewhere", "Docs", "Desk" },
        { "a relative XDG_CONFIG_HOME, ignored", regular, fromHome, "elsewhere", "Docs", "Desk" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        const EnvironmentValue configHome ("XDG_CONFIG_HOME",
                                           c.configHome.empty() ? std::nullopt : std::optional (c.configHome));
        const auto config = (c.configHome.rfind ('/', 0) == 0 ? juce::File (c.configHome) : user.file (".config"))
                                .getChildFile ("user-dirs.dirs");
        ASSERT_TRUE (config.getParentDirectory().createDirectory());
        std::unique_ptr<WatchedPipe> watched;
        if (c.kind == regular)
            ASSERT_TRUE (config.replaceWithData (c.content.data(), c.content.size()));
        else if (c.kind == pipe)
        {
            watched = std::make_unique<WatchedPipe> (config, 20000);
            ASSERT_TRUE (watched->made);
        }
        else if (c.kind == folder)
            ASSERT_TRUE (config.createDirectory());

        juce::WildcardFileFilter filter ("*.PST", "*.*", "Vn Preset files");
        VornFileBrowser browser (saveFlags, {}, &filter, nullptr);
        EXPECT_EQ (browser.getRoot().getFullPathName(), user.file (c.documents).getFullPathName());
        EXPECT_EQ (placeOpened (browser, "Desktop").getFullPathName(), user.file (c.desktop).getFullPathName());
        if (watched != nullptr)
            EXPECT_EQ (watched->readersLetGo.load(), 0) << "a reader waited on the pipe";
        watched.reset();
        EXPECT_TRUE (config.deleteRecursively());
    }
    // The framework cannot see a name that is not text to remove it with the home.
    EXPECT_EQ (::rmdir (notText.c_str()), 0);
}

TEST (VornFileBrowser, OffersOnlyThePlacesThatAreFoldersNamedInText)
{
    GuiModel model;
    const struct
    {
        const char* description;
        std::string home; // its name
        bool made, desktop;
        juce::StringArray places;
    } cases[] = {
        { "home and desktop", "home", true, true, { "/", "Home folder", "Desktop" } },
        { "no desktop folder", "home", true, false, { "/", "Home folder" } },
        { "no home folder", "home", false, false, { "/" } },
        { "a home folder that is not text", "h\xf6me", true, true, { "/" } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        const UserHome user (c.home);
        if (c.desktop)
            ASSERT_EQ (::mkdir ((user.path + "/Desktop").c_str(), 0755), 0);
        if (!c.made)
            ASSERT_EQ (::rmdir (user.path.c_str()), 0);
        juce::WildcardFileFilter filter ("*.PST", "*.*", "Vn Preset files");
        VornFileBrowser browser (saveFlags, user.scratch.folder(), &filter, nullptr);
        EXPECT_EQ (placesOf (browser).joinIntoString ("|"), c.places.joinIntoString ("|"));
    }
}

TEST (VornFileBrowser, LeavesOutNamesThatAreNotTextWithOneWarningNamingThem)
{
    // Names as an archive made on Windows unpacks them: Latin-1. Presets and
    // folders, which the list would show; files of other kinds and a hidden
    // preset, which it would not.
    GuiModel model;
    PresetFolder folder;
    const auto path = folder.scratch.folder().getFullPathName().toStdString();
    for (auto* name : { "/Musique \xe0 jouer.PST", "/\x80lone.PST", "/caf\xe9.CSV", "/Liste \xe9t\xe9.pst",
                        "/r\xe9glage.wav", "/.cach\xe9.PST", "/cut\xe2\x82" })
        ASSERT_EQ (::close (::open ((path + name).c_str(), O_WRONLY | O_CREAT, 0644)), 0);
    for (auto* name : { "/Dossier \xe9t\xe9", "/.cach\xe9" })
        ASSERT_EQ (::mkdir ((path + name).c_str(), 0755), 0);

    RecordedAlerts alerts;
    VornFileBrowser ours (saveFlags, folder.scratch.folder(), &folder.filter, nullptr);
    juce::FileBrowserComponent theirs (saveFlags, folder.scratch.folder(), &folder.filter, nullptr);
    auto& reference = theirs.getDisplayComponent()->directoryContentsList;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !ours.isListing() && !reference.isStillLoading(); }));

    // What it listed without them: two folders and three presets.
    EXPECT_EQ (ours.getListing().getNumEntries(), 5) << namesIn (ours.getListing()).joinIntoString ("|");
    for (int i = 0; i < ours.getListing().getNumEntries(); ++i)
        EXPECT_TRUE (ours.getListing().getFile (i).exists()) << ours.getListing().getFile (i).getFullPathName();
    // The framework's own list names every entry in text, odd ones with U+FFFD.
    for (int i = 0; i < reference.getNumFiles(); ++i)
    {
        const auto name = reference.getFile (i).getFullPathName().toStdString();
        EXPECT_TRUE (Utf8Text::isValid (name.data(), name.size()));
    }

    // The warning names what the list would have shown, and nothing else.
    const auto named = [&folder] (const juce::String& text)
    {
        juce::StringArray names;
        names.addLines (text.fromFirstOccurrenceOf (":\n", false, false));
        names.removeEmptyStrings();
        for (auto& name : names)
            name = name.fromFirstOccurrenceOf (folder.scratch.folder().getFullPathName() + "/", false, false);
        return names;
    };
    ASSERT_EQ (alerts.titles, juce::StringArray ("File names not shown"));
    EXPECT_EQ (
        named (alerts.texts[0]),
        juce::StringArray ("Dossier \\xE9t\\xE9", "Liste \\xE9t\\xE9.pst", "Musique \\xE0 jouer.PST", "\\x80lone.PST"))
        << alerts.texts[0];

    // Listed again, the folder is not told of twice.
    ours.refresh();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !ours.isListing(); }));
    EXPECT_EQ (alerts.warnings.size(), 1);

    // A chooser of another kind of file names its own, once; one that shows
    // hidden files, the hidden ones.
    juce::WildcardFileFilter csv ("*.CSV", "*", "lists");
    VornFileBrowser lists (saveFlags, folder.scratch.folder(), &csv, nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !lists.isListing() && alerts.warnings.size() == 2; }));
    EXPECT_EQ (named (alerts.texts[1]), juce::StringArray ("caf\\xE9.CSV")) << alerts.texts[1];
    lists.keyPressed (juce::KeyPress ('h', juce::ModifierKeys::commandModifier, 0));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !lists.isListing() && alerts.warnings.size() == 3; }));
    EXPECT_EQ (named (alerts.texts[2]), juce::StringArray (".cach\\xE9")) << alerts.texts[2];
}

TEST (VornFileBrowser, WritesThePathInGlyphsTheFontsHave)
{
    // U+FFFD, which the framework's text of a path holds for each byte that
    // is not UTF-8 (and a name may hold itself), has no glyph in the
    // interface's fonts: the folder box would show an empty box.
    GuiModel model;
    PresetFolder folder;
    const auto odd = juce::String::charToString (0xfffd);
    const auto outer = folder.scratch.file ("caf" + odd), inner = outer.getChildFile ("in" + odd + odd);
    ASSERT_TRUE (inner.createDirectory().wasOk());
    VornFileBrowser browser (saveFlags, outer, &folder.filter, nullptr);
    juce::ComboBox* box = nullptr;
    for (auto* child : browser.getChildren())
        if (auto* combo = dynamic_cast<juce::ComboBox*> (child); combo != nullptr && combo->getName() == "path")
            box = combo;
    ASSERT_NE (box, nullptr);
    const auto items = [box]
    {
        juce::StringArray texts;
        for (int i = 0; i < box->getNumItems(); ++i)
            texts.add (box->getItemText (i));
        return texts;
    };

    const auto shown = folder.scratch.folder().getFullPathName() + "/caf\\x??";
    EXPECT_EQ (box->getText(), shown);
    browser.setRoot (inner);
    EXPECT_EQ (box->getText(), shown + "/in\\x??\\x??");
    browser.goUp();
    EXPECT_EQ (box->getText(), shown);
    EXPECT_TRUE (items().contains (shown + "/in\\x??\\x??")) << items().joinIntoString ("\n");
    EXPECT_FALSE (items().joinIntoString ("\n").containsChar (0xfffd)) << items().joinIntoString ("\n");
    EXPECT_EQ (browser.getRoot(), outer); // the folder itself is the one chosen
}

TEST (FolderListing, OnlyTheNewestRequestArrives)
{
    GuiModel model;
    PresetFolder folder;
    FolderListing listing (&folder.filter, true);
    juce::StringArray seen;
    listing.onChange = [&]
    {
        for (int i = 0; i < listing.getNumEntries(); ++i)
            if (!listing.getFile (i).exists())
                seen.add (listing.getFile (i).getFullPathName()); // an entry of another folder
    };
    listing.list (folder.scratch.folder(), true);
    listing.list (folder.scratch.file ("sub"), true);
    listing.list (folder.scratch.file ("missing"), true);
    listing.list (folder.scratch.file ("sub"), true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !listing.isListing(); }));
    pumpMessages (50);
    EXPECT_TRUE (seen.isEmpty()) << seen.joinIntoString ("\n");
    EXPECT_EQ (namesIn (listing), juce::StringArray ("inner.PST"));
    EXPECT_EQ (listing.indexOf (folder.scratch.file ("sub/inner.PST")), 0);
    EXPECT_EQ (listing.indexOf (folder.scratch.file ("take 2.PST")), -1);
    EXPECT_EQ (listing.getFile (1), juce::File());
}
} // namespace cornavox::test
