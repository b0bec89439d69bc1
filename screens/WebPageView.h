#pragma once

#include "screens/PageView.h"

#include <juce_gui_extra/juce_gui_extra.h>

/** The page view of the application: JUCE's web browser, kept to the one
    page it was asked to show. Every other navigation, a link followed inside
    the page included, is refused, and new windows are never opened. Making
    one starts WebKit's processes; deleting it ends them. Message thread only.
*/
class WebPageView final : public juce::WebBrowserComponent, public PageView
{
public:
    WebPageView();
    ~WebPageView() override;

    juce::Component& getComponent() override { return *this; }
    void show (const juce::File& page) override;

    /** Allows only the page shown (and about:blank). */
    bool pageAboutToLoad (const juce::String& newURL) override;
    /** Opens nothing. */
    void newWindowAttemptingToLoad (const juce::String& newURL) override;

private:
    juce::File page;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebPageView)
};
