// The what's-new page as the browser is given it: its own style sheet written
// in, a policy first that lets nothing else load, what the policy does not
// govern taken out wherever a browser could find it, and the library's file
// rules on the page and its style sheet.

#include "platform/ConfinedPage.h"
#include "SoundFixtures.h"
#include "platform/AppFolders.h"
#include "platform/PrivateFile.h"
#include "platform/Utf8Text.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "BuildPaths.h"

namespace cornavox::test
{

namespace
{
// Every confined document begins with these bytes, the UTF-8 byte-order mark, before anything of
// the page.
const auto byteOrderMark = juce::String::fromUTF8 ("\xef\xbb\xbf");
// The tests cut documents at this exact meta element, so it must match what ConfinedPage writes
// byte for byte.
const juce::String policy = juce::String ("<meta http-equiv=\"Content-Security-Policy\" content=\"")
    + ConfinedPage::contentSecurityPolicy + "\">";

// The size is passed explicitly, so the block needs no terminating zero and any zero bytes inside
// it are kept.
juce::String text (const juce::MemoryBlock& bytes)
{
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getSize()));
}

/** The document of html, its style sheets read from sheets (path -> text); the paths asked for go to asked. */
juce::String confine (const std::string& html, const std::map<juce::String, juce::String>& sheets = {},
                      juce::StringArray* asked = nullptr)
{
    // The loader hands the page's style sheets over by path. A path absent from sheets makes it
    // answer false, and that link then leaves nothing in the document.
    return text (ConfinedPage::confine (html.data(), html.size(),
                                        [&] (const juce::String& path, juce::MemoryBlock& css)
                                        {
                                            // The path is recorded before the lookup, so asked
                                            // also lists sheets that were asked for but not found.
                                            // A path that never shows up here was refused by the
                                            // confinement itself.
                                            if (asked != nullptr)
                                                asked->add (path);
                                            auto found = sheets.find (path);
                                            if (found == sheets.end())
                                                return false;
                                            // The sheet's text goes in as bytes and replaces
                                            // whatever the block held before.
                                            const auto bytes = Utf8Text::bytesOf (found->second);
                                            css.replaceAll (bytes.data(), bytes.size());
                                            return true;
                                        }));
}

/** What of a document a browser could take for an element or attribute that
    loads or leads elsewhere: anything after the policy that reads like one,
    in whatever context the browser meets it. */
juce::StringArray unsafeParts (const juce::String& document)
{
    // Only what follows the policy is scanned, because the policy's own meta element holds
    // "http-equiv" and would always be flagged. Lower-casing catches spellings such as "<LINK".
    const auto rest = document.fromFirstOccurrenceOf (policy, false, false).toLowerCase();
    juce::StringArray found;
    // This is plain substring matching, so a hit anywhere counts, even inside text. The expected
    // outputs therefore escape a '<' as "&lt;", and the pages avoid words that merely contain
    // "ping" or "charset".
    for (auto* part : { "<link", "<base", "<iframe", "<frame", "<object", "<embed", "<applet", "ping", "srcdoc",
                        "charset", "http-equiv", "manifest" })
        if (rest.contains (part))
            found.add (part);
    return found;
}
} // namespace

// The shipped pages must come out whole, with three changes: the policy right after the doctype,
// the one stylesheet link replaced by its sheet inline, and the charset taken off the meta
// element.
TEST (ConfinedPage, InstallerPagesKeepEverythingButTakeTheirStyleSheetIn)
{
    const juce::File pages (CORNAVOX_SOURCE_DIR "/resources/core/pages");
    const auto css = pages.getChildFile ("evolutions.css").loadFileAsString();
    for (auto* name : { "evolutions_en.html", "evolutions_fr.html" })
    {
        SCOPED_TRACE (name);
        const auto page = pages.getChildFile (name).loadFileAsString();
        // The expected text below splits the page at its doctype, so the page must begin with it.
        ASSERT_TRUE (page.startsWith ("<!DOCTYPE html>\n"));
        juce::StringArray asked;
        const auto document = confine (page.toStdString(), { { "evolutions.css", css } }, &asked);

        // For example, "<!DOCTYPE html>\n<meta charset=\"utf-8\"><link rel=\"stylesheet\"
        // href=\"evolutions.css\">" becomes the mark, "<!DOCTYPE html>", the policy, then
        // "\n<meta><style>" + css + "</style>". The replaced strings must match the pages'
        // spelling exactly.
        const auto expected = byteOrderMark + "<!DOCTYPE html>" + policy
            + page.fromFirstOccurrenceOf ("<!DOCTYPE html>", false, false)
                  .replace ("<link rel=\"stylesheet\" href=\"evolutions.css\">", "<style>" + css + "</style>")
                  .replace ("<meta charset=\"utf-8\">", "<meta>");
        EXPECT_EQ (document, expected);
        // The sheet is asked for once, under the href exactly as the page writes it.
        EXPECT_EQ (asked, juce::StringArray ("evolutions.css"));
    }
}

// In each hostile case the policy must come first and nothing that loads may be left after it. The
// loader must also be asked only for the sheets the case lists.
TEST (ConfinedPage, HostilePagesLoadNothingElse)
{
    const struct
    {
        const char* what;
        std::string page;
        // After the policy: elements the policy blocks, such as img, script and @import, may stay
        // as written, while anything it does not block must be gone.
        juce::String kept; // what stays, after the policy (which governs it)
        // This stays empty when a link is refused before the loader is asked, for example a
        // remote, parent-relative, escaped, query-bearing, alternate or disabled sheet.
        juce::StringArray read; // the style sheets read
    } pages[] = {
        { "remote style sheet", "<link rel=\"stylesheet\" href=\"http://127.0.0.1:9/s.css\"><p>x", "<p>x", {} },
        { "style sheets outside the page's folder or not plainly named",
          "<link rel=stylesheet href=//127.0.0.1/s.css><link rel=stylesheet href=/etc/s.css>"
          "<link rel=stylesheet href=../s.css><link rel=stylesheet href=a/../s.css>"
          "<link rel=stylesheet href=s&#46;css><link rel=stylesheet href=\"s.css?x\"><link rel=stylesheet href=s.txt>"
          "<link rel=\"alternate stylesheet\" href=s.css><link rel=stylesheet disabled href=s.css>",
          "",
          {} },
        { "remote picture", "<img src=\"http://127.0.0.1:9/i.png\">", "<img src=\"http://127.0.0.1:9/i.png\">", {} },
        { "script fetching",
          "<script>fetch(\"http://127.0.0.1:9/f\")</script>",
          "<script>fetch(\"http://127.0.0.1:9/f\")</script>",
          {} },
        { "picture outside the library",
          "<img src=\"file:///etc/x.png\" onerror=\"fetch('http://127.0.0.1:9')\">",
          "<img src=\"file:///etc/x.png\" onerror=\"fetch('http://127.0.0.1:9')\">",
          {} },
        { "@import",
          "<style>@import url(http://127.0.0.1:9/i.css);</style>",
          "<style>@import url(http://127.0.0.1:9/i.css);</style>",
          {} },
        { "frames",
          "<iframe src=\"http://127.0.0.1:9/\"></iframe><frame src=x><object data=x></object><embed src=x>",
          "</iframe></object>",
          {} },
        { "document written into a frame",
          "<iframe srcdoc=\"&lt;link rel=dns-prefetch href=//x&gt;\"></iframe>",
          "</iframe>",
          {} },
        { "refresh",
          "<meta http-equiv=\"refresh\" content=\"0; url=http://127.0.0.1:9/\">",
          "<meta content=\"0; url=http://127.0.0.1:9/\">",
          {} },
        { "name look-up, pre-connection, icon",
          "<link rel=dns-prefetch href=//x.invalid><link rel=preconnect href=http://127.0.0.1:9><link rel=icon href=i>",
          "",
          {} },
        { "base address, ping, charset, manifest",
          "<html manifest=m.appcache><base href=http://127.0.0.1:9/><meta charset=iso-2022-jp>"
          "<a href=#x ping=http://127.0.0.1:9/p>x</a>",
          "<html><meta><a href=\"#x\">x</a>",
          {} },
        { "a link in a comment that a style element ends",
          "<style><!--</style><link rel=dns-prefetch href=//x.invalid>--></style>",
          "<style><!--&lt;/style>&lt;link rel=dns-prefetch href=//x.invalid>--></style>",
          {} },
        { "a link in an attribute value",
          "<p title=\"<link rel=dns-prefetch href=//x>\">",
          "<p title=\"&lt;link rel=dns-prefetch href=//x>\">",
          {} },
        { "a link in a title of an SVG picture",
          "<svg><title><link rel=dns-prefetch href=//x></title></svg>",
          "<svg><title></title></svg>",
          {} },
        { "a link in a CDATA section",
          "<svg><![CDATA[ > <p title=\"]]><link rel=preconnect href=//x>\">",
          "<svg><![CDATA[ > <p title=\"]]>&lt;link rel=preconnect href=//x>\">",
          {} },
        { "a '<' of the text before a link left out",
          "<<link rel=icon href=i>link rel=preconnect href=//x>",
          "&lt;link rel=preconnect href=//x>",
          {} },
        { "a name starting with '=' after an attribute without a value",
          "<p hidden/=\"x ping=y>",
          "<p hidden=\"\" =\"x=\"\">",
          {} },
        { "tags cut off by the end", "<p>x<link rel=dns-prefetch href=//x", "<p>x", {} },
        { "style sheet of the page's folder, with its media",
          "<link rel=stylesheet href=s.css media=\"screen and (min-width: 10px)\">",
          "<style media=\"screen and (min-width: 10px)\">p{}</style>",
          { "s.css" } },
        { "style sheet holding markup",
          "<LINK REL=STYLESHEET HREF=Sub/tags.CSS>",
          "<style>a::after{content:\"\\3c /style>\\3c link rel=preconnect href=//x>\"}</style>",
          { "Sub/tags.CSS" } },
    };

    for (auto& p : pages)
    {
        SCOPED_TRACE (p.what);
        juce::StringArray asked;
        // Both cases that are read share this map. "Sub/tags.CSS" holds "</style>" and a link,
        // which must come out as CSS escapes ("\3c ") so the inline style element cannot be closed
        // early.
        const auto document = confine (
            p.page,
            { { "s.css", "p{}" }, { "Sub/tags.CSS", "a::after{content:\"</style><link rel=preconnect href=//x>\"}" } },
            &asked);
        // None of these pages has a doctype, so the policy sits directly after the mark.
        EXPECT_TRUE (document.startsWith (byteOrderMark + policy)) << document;
        EXPECT_EQ (unsafeParts (document), juce::StringArray()) << document;
        // Cut-off tags vanish entirely: "<p>x<link ..." with no closing '>' keeps only "<p>x".
        EXPECT_EQ (document.fromFirstOccurrenceOf (policy, false, false), p.kept);
        // "Sub/tags.CSS" shows that a subfolder is allowed and that the href's letter case is
        // passed on unchanged.
        EXPECT_EQ (asked, p.read);
    }
}

// Start tags of select, optgroup and option are dropped, while their text and end tags stay. For
// example, "<select name=s><optgroup label=g><option>a</option>" keeps "a</option>".
TEST (ConfinedPage, NothingOfThePageOpensAListOrAWindowOfItsOwn)
{
    // Each would be drawn by the page process over the window, a list with
    // the display's pointer and keyboard held until it closes.
    const struct
    {
        const char* what;
        std::string page;
        // With a duplicated type only the first one counts, so "type=color type=text" goes and
        // "type=text type=color" stays.
        juce::String kept; // what stays, after the policy
    } pages[] = {
        { "select lists, whatever they show, their options' text kept",
          "<select name=s><optgroup label=g><option>a</option><option selected>b</select>"
          "<SELECT multiple size=3><OPTION value=c>c</SELECT><p>after",
          "a</option>b</select>c</SELECT><p>after" },
        { "a select list in SVG's HTML", "<svg><foreignObject><select></select>", "<svg><foreignObject></select>" },
        { "pickers and choosers",
          "<input type=color><input type=\"DATE\"><input type='datetime-local'><input type=month><input type=week>"
          "<input type=time><input type=file><input type=datetime>",
          "" },
        { "a type written with character references", "<input type=\"&#99;olor\"><input type=fil&#x65;>", "" },
        { "a second type, which the browser drops", "<input type=color type=text><input type=text type=color>",
          "<input type=text type=color>" },
        { "fields that open nothing",
          "<input><input type=text><input type=checkbox><input type=range><input type=colour><textarea></textarea>",
          "<input><input type=text><input type=checkbox><input type=range><input type=colour><textarea></textarea>" },
        { "suggestions and recent searches",
          "<input LIST=l name=a><datalist id=l><option value=x></datalist><input type=search results=5>",
          "<input name=\"a\"><datalist id=l></datalist><input type=\"search\">" },
    };

    for (auto& p : pages)
    {
        SCOPED_TRACE (p.what);
        const auto document = confine (p.page);
        // Without a sheet map the loader finds nothing. Each document must equal the mark, the
        // policy and the kept text exactly, which is why dropped attributes such as list and
        // results also re-quote the attributes that remain.
        EXPECT_EQ (document, byteOrderMark + policy + p.kept);
    }
}

// Pages with a byte-order mark, unmarked 8-bit pages and UTF-16 pages all come out as UTF-8. The
// policy goes after a doctype that only whitespace and comments precede, and otherwise at the
// start.
TEST (ConfinedPage, TextBecomesUtf8AndTheDocumentTypeStaysFirst)
{
    const struct
    {
        // Here '#' marks where the policy goes, so the expected strings must hold no other '#'.
        std::string page, expected; // expected: after the byte-order mark
    } pages[] = {
        { "\xef\xbb\xbf<p>caf\xc3\xa9", "#<p>caf\xc3\xa9" },
        { "<p>caf\xe9 \x80", "#<p>caf\xc3\xa9 \xe2\x82\xac" }, // Windows-1252
        { std::string ("\xff\xfe<\0p\0>\0\xe9\0", 10), "#<p>\xc3\xa9" }, // UTF-16, little-endian
        { " <!-- a --><!doctype html><p>", " <!-- a --><!doctype html>#<p>" },
        { "<!-- <x> --><!DOCTYPE html <x>><p>", "<!-- &lt;x> --><!DOCTYPE html &lt;x>#><p>" },
        { "<p><!DOCTYPE html>", "#<p><!DOCTYPE html>" }, // too late to set the mode: it stays where it is
        { "<!-- a --><!DOCTYPE <!-- b", "#<!-- a --><!DOCTYPE &lt;!-- b" }, // cut off, it would take in the policy
    };
    for (auto& p : pages)
    {
        const auto document = confine (p.page);
        // The expected bytes are read as UTF-8 first; only then does '#' become the policy.
        EXPECT_EQ (document,
                   byteOrderMark
                       + juce::String::fromUTF8 (p.expected.data(), static_cast<int> (p.expected.size()))
                             .replace ("#", policy));
    }
}

// The library folder has "local" inside it, and every page lives there. A sheet is written in only
// when it is a regular file within the library and no larger than the limit; other sheets are
// refused with a warning, and a missing one is dropped silently.
TEST (ConfinedPage, PageAndStyleSheetFollowTheLibrarysFileRules)
{
    ScratchFolder scratch;
    const auto library = scratch.file ("Library"), local = library.getChildFile ("local");
    ASSERT_TRUE (local.createDirectory());
    const auto outside = scratch.file ("outside.css");
    ASSERT_TRUE (outside.replaceWithText ("p { color: red }"));
    const auto page = local.getChildFile ("page.html");
    // Each case rewrites the same page, changing only the href.
    auto makePage = [&] (const char* css)
    {
        page.deleteFile();
        return page.replaceWithText ("<link rel=stylesheet href=" + juce::String (css) + "><p>x");
    };
    // Returns true only when symlink succeeds. A link placed inside the library points at a file
    // outside it.
    auto link = [] (const juce::File& target, const juce::File& at)
    { return ::symlink (target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()) == 0; };
    // With no writer, a named pipe would block whoever opens it for reading. That is why the read
    // must refuse a pipe without opening it.
    auto pipe = [] (const juce::File& at) { return ::mkfifo (at.getFullPathName().toRawUTF8(), 0644) == 0; };
    // This is one byte over the limit, zero-filled. The expected messages spell the limit as
    // 1048576, so they must change if ConfinedPage::maximumBytes does.
    auto oversize = [] (const juce::File& at)
    {
        juce::MemoryBlock bytes (static_cast<size_t> (ConfinedPage::maximumBytes) + 1, true);
        return at.replaceWithData (bytes.getData(), bytes.getSize());
    };

    // The style sheet: written in when it is a regular file of the library, else refused with the scans' warning.
    ASSERT_TRUE (local.getChildFile ("own.css").replaceWithText ("p { color: green }"));
    ASSERT_TRUE (link (outside, local.getChildFile ("away.css")));
    ASSERT_TRUE (pipe (local.getChildFile ("pipe.css")));
    ASSERT_TRUE (oversize (local.getChildFile ("big.css")));
    // Warnings cite the full path of the file within "local".
    const auto path = [&] (const char* name) { return local.getChildFile (name).getFullPathName(); };
    const struct
    {
        const char* css;
        // When this is empty, the check below requires the link to have left nothing between the
        // policy and "<p>x".
        const char* style; // what the document holds of it, empty when not
        juce::String warning;
    } sheets[] = {
        { "own.css", "<style>p { color: green }</style>", {} },
        { "missing.css", "", {} },
        { "away.css", "",
          path ("away.css") + " leads outside the library folder, to " + outside.getFullPathName()
              + "; it is not read." },
        { "pipe.css", "", path ("pipe.css") + " is a named pipe, not a regular file; it is not read." },
        { "big.css", "", path ("big.css") + " is larger than 1048576 bytes; it is not read." },
    };
    for (auto& s : sheets)
    {
        SCOPED_TRACE (s.css);
        // Only warnings raised inside this loop pass are recorded.
        RecordedAlerts alerts;
        ASSERT_TRUE (makePage (s.css));
        juce::MemoryBlock document;
        // A refused or missing sheet does not fail the read; only a refused page does.
        ASSERT_TRUE (ConfinedPage::read (page, library, document).wasOk());
        // The check uses endsWith because the document starts with the mark and the policy.
        EXPECT_TRUE (text (document).endsWith (policy + s.style + "<p>x")) << text (document);
        // A missing sheet raises no warning; each refused one raises exactly one, prefixed as
        // shown.
        EXPECT_EQ (alerts.warnings,
                   s.warning.isEmpty() ? juce::StringArray()
                                       : juce::StringArray ("Library file skipped: " + s.warning));
    }

    // The page itself: refused the same way, without opening anything that waits.
    const auto away = local.getChildFile ("away.html"), fifo = local.getChildFile ("fifo.html"),
               big = local.getChildFile ("big.html");
    // The link leads from inside the library to a file far outside it.
    ASSERT_TRUE (link (juce::File ("/etc/passwd"), away));
    ASSERT_TRUE (pipe (fifo));
    ASSERT_TRUE (oversize (big));
    const struct
    {
        juce::File page;
        juce::String reason;
        bool warned;
    } refused[] = {
        { away, away.getFullPathName() + " leads outside the library folder, to /etc/passwd; it is not read.", true },
        { fifo, fifo.getFullPathName() + " is a named pipe, not a regular file; it is not read.", true },
        { big, big.getFullPathName() + " is larger than 1048576 bytes; it is not read.", true },
        { local.getChildFile ("none.html"), local.getChildFile ("none.html").getFullPathName() + ": no such file",
          false },
    };
    // A refused page gives a failed result whose message is the reason, and an emptied document. A
    // warning is raised only for a file that exists but is refused.
    for (auto& r : refused)
    {
        SCOPED_TRACE (r.page.getFileName());
        RecordedAlerts alerts;
        // The block starts with one byte, so the size check below proves that a failed read clears
        // it.
        juce::MemoryBlock document ("x", 1);
        const auto result = ConfinedPage::read (r.page, library, document);
        EXPECT_EQ (result.getMessage().inEnglish(), r.reason);
        EXPECT_EQ (document.getSize(), 0u);
        EXPECT_EQ (alerts.warnings,
                   r.warned ? juce::StringArray ("Library file skipped: " + r.reason) : juce::StringArray());
    }
}

// Each PrivateFile makes a fresh folder under the temporary folder and writes its bytes there,
// readable only by the user. File and folder go away when the object does.
TEST (PrivateFile, OnlyItsUserReadsItAndItGoesWithTheObject)
{
    const juce::MemoryBlock bytes ("page", 4);
    juce::File file, folder;
    {
        PrivateFile page ("page.html", bytes);
        ASSERT_TRUE (page.getStatus().wasOk()) << page.getStatus().getMessage().inEnglish();
        file = page.getFile();
        folder = file.getParentDirectory();
        EXPECT_EQ (folder.getParentDirectory(), AppFolders::getTemporaryFolder());
        EXPECT_EQ (file.getFileName(), "page.html");
        struct stat info;
        // Using lstat means a link at the path would show as a link rather than as the regular
        // file it points to.
        ASSERT_EQ (::lstat (file.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_TRUE (S_ISREG (info.st_mode));
        // Masking with 0777 keeps only the permission bits: read and write for the user alone.
        EXPECT_EQ (info.st_mode & 0777, 0600u);
        ASSERT_EQ (::lstat (folder.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 0777, 0700u);
        juce::MemoryBlock read;
        EXPECT_TRUE (file.loadFileAsData (read));
        EXPECT_EQ (read, bytes);

        PrivateFile other ("page.html", bytes);
        // Two objects with the same name still get separate folders, so neither overwrites the
        // other.
        EXPECT_NE (other.getFile().getParentDirectory(), folder);
    }
    // Both objects have been destroyed at the end of the block above.
    EXPECT_FALSE (file.exists());
    EXPECT_FALSE (folder.exists());
}

TEST (PrivateFile, ItsFolderGoesWithAllLeftInItAndNothingOutsideIt)
{
    TemporaryHome home;
    const auto outside = home.folder().getChildFile ("outside");
    const auto outsideFile = outside.getChildFile ("kept.txt");
    writeText (outsideFile, "kept");
    // Removal must delete these links themselves and never follow them. "up" points to "..", the
    // temporary folder, which must survive the removal.
    auto fill = [&] (const juce::File& folder, const juce::File& page)
    {
        // What the program given the page's name may leave beside it: a second page, a folder of its own
        // with files in it, and links to what lies outside, which must stay as they are.
        writeText (page, "%!PS page 1");
        writeText (folder.getChildFile ("score-2.ps"), "%!PS page 2");
        writeText (folder.getChildFile ("work/deeper/notes.txt"), "notes");
        // This returns false if any of the three links cannot be made, and that stops the test.
        return ::symlink (outsideFile.getFullPathName().toRawUTF8(),
                          folder.getChildFile ("to a file").getFullPathName().toRawUTF8())
            == 0
            && ::symlink (outside.getFullPathName().toRawUTF8(),
                          folder.getChildFile ("work/to a folder").getFullPathName().toRawUTF8())
            == 0
            && ::symlink ("..", folder.getChildFile ("up").getFullPathName().toRawUTF8()) == 0;
    };

    juce::File folder;
    {
        const PrivateFile page ("score.ps");
        ASSERT_TRUE (page.getStatus().wasOk()) << page.getStatus().getMessage().inEnglish();
        folder = page.getFile().getParentDirectory();
        ASSERT_TRUE (fill (folder, page.getFile()));
    }
    // isSymbolicLink is checked as well, so a link left behind at the path still counts as
    // something left.
    EXPECT_FALSE (folder.exists() || folder.isSymbolicLink());
    EXPECT_EQ (outsideFile.loadFileAsString(), "kept");
    EXPECT_TRUE (AppFolders::getTemporaryFolder().exists());
    // No children remain: the folder went whole, and nothing else was left beside it.
    EXPECT_EQ (AppFolders::getTemporaryFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // A folder no longer the one made (moved aside, a link to another put at its path) is left as it is, and
    // nothing is removed through the link.
    juce::File movedAside;
    {
        const PrivateFile page ("score.ps");
        ASSERT_TRUE (page.getStatus().wasOk()) << page.getStatus().getMessage().inEnglish();
        folder = page.getFile().getParentDirectory();
        ASSERT_TRUE (fill (folder, page.getFile()));
        // A file with the page's name is put outside, so a removal made through the link would be
        // seen.
        writeText (outside.getChildFile ("score.ps"), "another score");
        movedAside = folder.getSiblingFile ("moved");
        // The made folder is renamed away and replaced by a link to outside, so the destructor
        // meets a path that is no longer its folder.
        ASSERT_EQ (::rename (folder.getFullPathName().toRawUTF8(), movedAside.getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), folder.getFullPathName().toRawUTF8()), 0);
    }
    // The link is left in place.
    EXPECT_TRUE (folder.isSymbolicLink());
    EXPECT_EQ (outside.getChildFile ("score.ps").loadFileAsString(), "another score");
    EXPECT_EQ (outsideFile.loadFileAsString(), "kept");
    // The folder moved aside keeps its contents, so nothing is removed from it either.
    EXPECT_EQ (movedAside.getChildFile ("score-2.ps").loadFileAsString(), "%!PS page 2");
}
} // namespace cornavox::test
