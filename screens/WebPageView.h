#pragma once

#include "screens/PageView.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class PageProcess;
class PrivateFile;
class VornLabel;

/** The page view of the application: the page drawn by WebKit in a page
    process (PageProcess), whose window is embedded here, kept to the one page
    it was asked to show. The process is given not the page but the document
    ConfinedPage makes of it, written to a PrivateFile, which loads nothing
    else; every other navigation, a link followed inside the page included, is
    refused, and new windows are never opened. A page that cannot be read
    shows as an empty view (the refusal warned as the library's scans warn; a
    missing page says nothing).

    Making one starts the page process and returns at once: the view stays
    empty until the process shows its window, and shows "_page_unavailable"
    once the process has not answered in time, has ended, or has broken its
    protocol. Deleting the view ends the process at once, whatever it is
    doing, and never waits on it. Each view prints on the standard output
    when its process answered and when its page had loaded, or why the page
    is unavailable (start-up diagnostics, like the first frame's).
    Message thread only.
*/
class WebPageView final : public juce::Component, public PageView
{
public:
    WebPageView();
    ~WebPageView() override;

    juce::Component& getComponent() override { return *this; }
    void show (const juce::File& page) override;
    void resized() override;

private:
    void windowArrived (unsigned long window);
    void messageArrived (const juce::String& command, const juce::var& parameters);
    void becomeUnavailable (const juce::String& why);
    void releaseWindow();
    /** Sends the process to address. */
    void goTo (const juce::String& address);

    std::unique_ptr<PageProcess> process;
    std::unique_ptr<juce::XEmbedComponent> embedded; // the process's window, once it has sent it
    std::unique_ptr<VornLabel> unavailable;
    std::unique_ptr<PrivateFile> document; // what the process shows, as long as it may load it again
    juce::File page; // document's file, or none
    const double madeAt; // Time::getMillisecondCounterHiRes()
    bool shownReported = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebPageView)
};
