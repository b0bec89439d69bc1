/*
 * Keeps one process-wide state, a leaked Process that holds the temporary home, the framework's
 * GUI initialiser and an alert presenter, made on the first call to process(). Each helper here
 * reaches it through process(), so initialise() only forces it to exist early. Warnings pile up in
 * that presenter until takeWarnings() drains them. The other helpers write and compare bytes,
 * split inputs, build archives and turn a failed check into an abort that libFuzzer records as a
 * crash.
 */
#include "FuzzSupport.h"

#include "engine/PresetLibrary.h"
#include "platform/Alerts.h"
#include "platform/XmlFiles.h"
#include "support/TestSupport.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace cornavox::fuzz
{
namespace
{
struct QuietAlerts final : Alerts::Presenter
{
    void showWarning (const Message& title, const Message& text) override
    {
        // Each warning is kept as one English line, "title: text", so a harness can count or print
        // it.
        warnings.add (title.inEnglish() + ": " + text.inEnglish());
    }
    // Every question is answered with true, as if OK were chosen, so no run stops to wait for a
    // choice.
    bool askOkCancel (const Message&, const Message&, const Message&, const Message&) override { return true; }

    juce::StringArray warnings;
};

/** Never destroyed: the framework's own statics go first at exit, so it is
    not shut down; only the temporary home is removed then. */
struct Process
{
    // The presenter points into this object, which is never deleted, so the pointer stays valid
    // for the whole process.
    Process() { Alerts::setPresenter (&alerts); }

    // Held by pointer so the exit handler can remove the home alone while the framework's
    // initialiser is left as it is.
    std::unique_ptr<cornavox::test::TemporaryHome> home = std::make_unique<cornavox::test::TemporaryHome>();
    juce::ScopedJuceInitialiser_GUI juce;
    QuietAlerts alerts;
};

Process& process()
{
    static Process* instance = []
    {
        auto* created = new Process();
        // Registered once, inside the initialiser of the static, and it only resets the home.
        std::atexit ([] { process().home.reset(); });
        return created;
    }();
    return *instance;
}
} // namespace

void initialise()
{
    process();
}

juce::StringArray takeWarnings()
{
    // A copy is returned and the list is then cleared, so each call gives only the warnings shown
    // since the previous call.
    auto warnings = process().alerts.warnings;
    process().alerts.warnings.clear();
    return warnings;
}

const juce::File& testLibraryFolder()
{
    static const juce::File folder = []
    {
        auto target = process().home->folder().getChildFile ("test-library");
        juce::String output;
        // Built once, by running the offline tool's make-test-library into the home; if it fails,
        // its output is printed and the process aborts.
        if (cornavox::test::runOffline ({ "make-test-library", target.getFullPathName() }, output) != 0)
        {
            std::fprintf (stderr, "make-test-library failed:\n%s\n", output.toRawUTF8());
            std::abort();
        }
        return target;
    }();
    return folder;
}

juce::File scratchFolder (const juce::String& name)
{
    auto folder = process().home->folder().getChildFile (name);
    // The tree is removed and made again, so a name always gives the same path and each call
    // leaves it empty.
    cornavox::test::removeTree (folder.getFullPathName().toStdString());
    folder.createDirectory();
    return folder;
}

void writeFile (const juce::File& file, const void* data, size_t size)
{
    juce::FileOutputStream out (file);
    // The position is set to 0 and the file truncated so that a longer old file loses its tail; a
    // size of 0 skips the write.
    const bool written = out.openedOk() && out.setPosition (0) && out.truncate().wasOk()
        && (size == 0 || out.write (data, size)); // an empty block has no data pointer
    out.flush();
    require (written && out.getStatus().wasOk(), "the input is written to its file");
}

bool holdsBytes (const juce::MemoryBlock& block, const void* data, size_t size)
{
    return block.getSize() == size && (size == 0 || std::memcmp (block.getData(), data, size) == 0);
}

std::pair<juce::MemoryBlock, juce::MemoryBlock> split (const uint8_t* data, size_t size, const char* separator)
{
    const auto length = std::strlen (separator);
    // The first match wins: "a--CSS--b--CSS--c" gives "a" and "b--CSS--c".
    for (size_t i = 0; i + length <= size; ++i)
        if (std::memcmp (data + i, separator, length) == 0)
            return { juce::MemoryBlock (data, i), juce::MemoryBlock (data + i + length, size - i - length) };
    return { juce::MemoryBlock (data, size), juce::MemoryBlock() };
}

std::unique_ptr<juce::XmlElement> PresetHostStub::createPresetXml()
{
    return std::make_unique<juce::XmlElement> ("PRESET");
}

void PresetHostStub::loadPresetById (int id)
{
    library->setCurrentId (id);
    library->publishCurrentPreset();
}

juce::MemoryBlock archiveOf (const std::vector<std::pair<juce::String, const juce::MemoryBlock*>>& files)
{
    juce::ZipFile::Builder builder;
    for (auto& [name, bytes] : files)
        builder.addEntry (new juce::MemoryInputStream (bytes->getData(), bytes->getSize(), true), 0, name,
                          juce::Time (2020, 0, 1, 0, 0));
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

void require (bool condition, const char* what)
{
    if (condition)
        return;
    // Aborting is what lets libFuzzer record the input that broke the check.
    std::fprintf (stderr, "broken promise: %s\n", what);
    std::abort();
}

void requireReadable (const juce::MemoryBlock& bytes, const char* what)
{
    Message error;
    if (XmlFiles::parse (bytes.getData(), bytes.getSize(), error) != nullptr)
        return;
    std::fprintf (stderr, "broken promise: %s cannot be read back (%s)\n", what, error.inEnglish().toRawUTF8());
    std::abort();
}
} // namespace cornavox::fuzz
