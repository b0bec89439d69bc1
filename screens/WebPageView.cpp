#include "screens/WebPageView.h"

#include "base/ControlCharacters.h"
#include "platform/AppFolders.h"
#include "platform/ConfinedPage.h"
#include "platform/PageProcess.h"
#include "platform/PrivateFile.h"
#include "screens/ScreenWidgets.h"
#include "ui/VornLabel.h"

#include <cstdio>
#include <utility>

namespace
{
void say (const juce::String& line)
{
    std::printf ("%s\n", line.toRawUTF8());
    std::fflush (stdout);
}
} // namespace

WebPageView::WebPageView()
    : madeAt (juce::Time::getMillisecondCounterHiRes())
{
    unavailable = ScreenWidgets::label ("pageUnavailable", "_page_unavailable", ScreenWidgets::title (24.0f));
    addChildComponent (*unavailable);

    PageProcess::Callbacks callbacks;
    callbacks.whenWindowArrives = [this] (unsigned long window) { windowArrived (window); };
    callbacks.whenMessageArrives
        = [this] (const juce::String& command, const juce::var& parameters) { messageArrived (command, parameters); };
    callbacks.whenEnded = [this] (const juce::String& why) { becomeUnavailable (why); };
    process = std::make_unique<PageProcess> (
        PageProcess::commandOf (juce::File::getSpecialLocation (juce::File::currentExecutableFile)),
        std::move (callbacks));
    if (!process->isRunning())
        becomeUnavailable (process->getProblem());
}

WebPageView::~WebPageView()
{
    // The process's window first, while it stands, then the process.
    releaseWindow();
    process.reset();
}

void WebPageView::releaseWindow()
{
    if (embedded == nullptr)
        return;
    // The framework posts messages that reach the embedding without asking
    // whether it still exists (one for each move of the process's window):
    // it is detached now and deleted after the messages already posted.
    // Posted before a quit, that is before the quit's own message.
    embedded->removeClient();
    removeChildComponent (embedded.get());
    juce::MessageManager::callAsync ([kept = std::shared_ptr<juce::XEmbedComponent> (std::move (embedded))] {});
}

void WebPageView::resized()
{
    unavailable->setBounds (getLocalBounds());
    if (embedded != nullptr)
        embedded->setBounds (getLocalBounds());
}

void WebPageView::show (const juce::File& newPage)
{
    juce::MemoryBlock bytes;
    auto made = ConfinedPage::read (newPage, AppFolders::getLibraryFolder(), bytes);
    std::unique_ptr<PrivateFile> file;
    if (made.wasOk())
    {
        file = std::make_unique<PrivateFile> (newPage.getFileName(), bytes);
        made = file->getStatus();
    }
    if (made.failed())
    {
        say ("Page not shown: " + made.getMessage().inEnglish());
        page = juce::File();
        goTo ("about:blank");
        document.reset();
        return;
    }

    // The document shown before goes once the process has been sent elsewhere.
    page = file->getFile();
    goTo (addressOf (page).toString (false));
    document = std::move (file);
}

void WebPageView::goTo (const juce::String& address)
{
    // Commands wait in the connection until the process reads them, after
    // it has sent its window.
    auto* parameters = new juce::DynamicObject();
    parameters->setProperty ("url", address);
    process->send ("goToURL", juce::var (parameters));
}

void WebPageView::windowArrived (unsigned long window)
{
    say ("Page process answered " + juce::String (juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - madeAt))
         + " ms after its view was made");
    embedded = std::make_unique<juce::XEmbedComponent> (window);
    addAndMakeVisible (*embedded);
    embedded->setBounds (getLocalBounds());
}

void WebPageView::messageArrived (const juce::String& command, const juce::var& parameters)
{
    const auto url = parameters.getProperty ("url", {}).toString();
    if (command == "pageAboutToLoad")
    {
        // The process holds the navigation until it hears whether it may go on.
        const auto decision = parameters.getProperty ("decision_id", {});
        if (!decision.isInt() && !decision.isInt64())
            return;
        auto* answer = new juce::DynamicObject();
        answer->setProperty ("decision_id", decision);
        answer->setProperty ("allow", mayLoad (url, page));
        process->send ("decision", juce::var (answer));
    }
    else if (command == "pageFinishedLoading" && url != "about:blank" && !std::exchange (shownReported, true))
    {
        say ("Page loaded " + juce::String (juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - madeAt))
             + " ms after its view was made");
    }
    // A failed load shows nothing in place of the page (an error page would
    // be another page), and new windows are refused by the process itself.
}

void WebPageView::becomeUnavailable (const juce::String& why)
{
    say ("Page unavailable: " + ControlCharacters::escaped (why));
    releaseWindow();
    process->end();
    unavailable->setVisible (true);
}
