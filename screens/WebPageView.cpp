#include "screens/WebPageView.h"

#include "platform/AppFolders.h"
#include "platform/ConfinedPage.h"
#include "platform/PrivateFile.h"

#include <dlfcn.h>

#include <cstdio>
#include <utility>

namespace
{
constexpr juce::uint32 loadingWaitMilliseconds = 3000;

/** Loading WebKit starts threads of its own in the application (its script
    engine's), which sleep a few seconds before ending. JUCE unloads the
    library at shut-down: a quit within those seconds left a thread to wake
    in code no longer mapped, and the application crashed on its way out.
    The library, once JUCE has loaded it, stays until the process ends. */
void keepWebKitLoaded()
{
    static void* const kept = dlopen ("libwebkit2gtk-4.0.so", RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    juce::ignoreUnused (kept);
}
} // namespace

WebPageView::WebPageView()
    : WebPageView (juce::Time::getMillisecondCounterHiRes())
{
}

WebPageView::WebPageView (double startedAt)
    : madeAt (juce::Time::getMillisecondCounterHiRes())
{
    // The browser shows its page process's window in a child of its own once
    // that process has answered; without one (WebKit missing, or the process
    // failed to start) nothing will ever report.
    hasPageProcess = getNumChildComponents() > 0;
    // The page process loads a blank page of its own as it starts, and
    // reports it as any other, a few seconds later (tens on a busy machine).
    loading = hasPageProcess ? 1 : 0;
    keepWebKitLoaded();
    std::printf ("Page view made in %.0f ms (the message thread waits for its page process)\n", madeAt - startedAt);
    std::fflush (stdout);
}

WebPageView::~WebPageView()
{
    // JUCE's browser hands each message of its page process to the message
    // thread and waits until it has been handled, and deleting the browser
    // waits for that hand-over thread to end: deleted with a message on its
    // way, both would wait forever. A page still loading (the page process's
    // own blank page included) has messages to come, so the page is let
    // finish, its messages handled here, before the browser goes. Our page
    // runs no script: once loaded, it sends nothing.
    // Once a quit has been asked for, the framework drops messages instead of
    // delivering them, so the view must be gone before (VnMainFrame::prepareToQuit).
    //
    // Such a nested message loop is a last resort: JUCE 7.0.5's Linux event
    // loop keeps the callbacks of one pass in a member that a nested pass
    // overwrites, so the outer pass may report that it dispatched nothing and
    // sleep until the next event. Were the quit message handled in that pass,
    // the application would never notice it. The quit therefore waits (on a
    // timer, VnMainFrame::prepareToQuit) until the page has loaded, and a view
    // with nothing to come is deleted without a nested loop.
    if (loading == 0)
        return;
    auto& messages = *juce::MessageManager::getInstance();
    const auto deadline = juce::Time::getMillisecondCounter() + loadingWaitMilliseconds;
    while (loading > 0 && !messages.hasStopMessageBeenSent() && juce::Time::getMillisecondCounter() < deadline)
        messages.runDispatchLoopUntil (5);
    if (!messages.hasStopMessageBeenSent())
        messages.runDispatchLoopUntil (10); // what is already on its way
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
        std::printf ("Page not shown: %s\n", made.getErrorMessage().toRawUTF8());
        std::fflush (stdout);
        page = juce::File();
        goTo ("about:blank");
        document.reset();
        return;
    }

    // The document shown before goes once the browser has been sent elsewhere.
    page = file->getFile();
    goTo (addressOf (page).toString (false));
    document = std::move (file);
}

void WebPageView::goTo (const juce::String& address)
{
    if (hasPageProcess)
        ++loading;
    goToURL (address);
}

bool WebPageView::pageAboutToLoad (const juce::String& newURL)
{
    return mayLoad (newURL, page);
}

void WebPageView::pageFinishedLoading (const juce::String& url)
{
    // Every load ends here, a failed one too (after pageLoadHadNetworkError).
    loading = juce::jmax (0, loading - 1);
    if (url != "about:blank" && !std::exchange (shownReported, true))
    {
        std::printf ("Page loaded %.0f ms after its view was made\n",
                     juce::Time::getMillisecondCounterHiRes() - madeAt);
        std::fflush (stdout);
    }
}

bool WebPageView::pageLoadHadNetworkError (const juce::String&)
{
    return false;
}

void WebPageView::newWindowAttemptingToLoad (const juce::String&) { }
