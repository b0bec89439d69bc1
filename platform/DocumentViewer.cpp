#include "platform/DocumentViewer.h"

#include "platform/ProgramRunner.h"

#include <atomic>

namespace
{
struct SystemOpener final : DocumentViewer::Opener
{
    juce::Result open (const juce::File& file) override
    {
#if JUCE_LINUX || JUCE_BSD
        // The framework's own opener builds a shell command line from the
        // file name here; xdg-open with an argument list cannot be misled.
        const auto launched = ProgramRunner::launch ({ "xdg-open", file.getFullPathName() });
        if (launched.failed())
            return juce::Result::fail ("no viewer could be asked to open " + file.getFullPathName() + " ("
                                       + launched.getErrorMessage() + ")");
        return juce::Result::ok();
#else
        if (!file.startAsProcess())
            return juce::Result::fail ("the system could not open " + file.getFullPathName());
        return juce::Result::ok();
#endif
    }
};

SystemOpener systemOpener;
std::atomic<DocumentViewer::Opener*> currentOpener { nullptr };
} // namespace

void DocumentViewer::setOpener (Opener* opener)
{
    currentOpener.store (opener);
}

juce::Result DocumentViewer::open (const juce::File& file)
{
    if (!file.existsAsFile())
        return juce::Result::fail ("nothing to open: " + file.getFullPathName() + " does not exist");
    auto* opener = currentOpener.load();
    return (opener != nullptr ? *opener : static_cast<Opener&> (systemOpener)).open (file);
}
