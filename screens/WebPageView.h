#pragma once

#include "screens/PageView.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class PrivateFile;

/** The page view of the application: JUCE's web browser, kept to the one
    page it was asked to show. The browser is given not the page but the
    document ConfinedPage makes of it, written to a PrivateFile, which loads
    nothing else; every other navigation, a link followed inside the page
    included, is refused, and new windows are never opened. A page that cannot
    be read shows as an empty view (the refusal warned as the library's scans
    warn; a missing page says nothing). Making
    one starts WebKit's processes; deleting it ends them. Each view prints
    on the standard output how long its making held the message thread and
    when its page had loaded (start-up diagnostics, like the first frame's).
    Message thread only.
*/
class WebPageView final : public juce::WebBrowserComponent, public PageView
{
public:
    WebPageView();
    /** Best deleted once hasMessagesToCome() is false; otherwise lets the
        page finish loading first (at most 3 s), handling the messages
        meanwhile: see the source. To be deleted before a quit is asked for. */
    ~WebPageView() override;

    juce::Component& getComponent() override { return *this; }
    void show (const juce::File& page) override;
    bool hasMessagesToCome() const override { return loading > 0; }

    /** Allows only the document shown (and about:blank). */
    bool pageAboutToLoad (const juce::String& newURL) override;
    void pageFinishedLoading (const juce::String& url) override;
    /** Shows nothing in place of the page (an error page would be another page). */
    bool pageLoadHadNetworkError (const juce::String& errorInfo) override;
    /** Opens nothing. */
    void newWindowAttemptingToLoad (const juce::String& newURL) override;

private:
    /** startedAt: when the making began, taken before the browser's own
        constructor runs (it waits for the page process to answer). */
    explicit WebPageView (double startedAt);

    /** Sends the browser to address, whose load will be reported. */
    void goTo (const juce::String& address);

    std::unique_ptr<PrivateFile> document; // what the browser shows, as long as it may load it again
    juce::File page; // document's file, or none
    int loading = 0; // loads begun whose end is not yet reported, the page process's own blank page first
    bool hasPageProcess = false;
    const double madeAt; // Time::getMillisecondCounterHiRes()
    bool shownReported = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebPageView)
};
