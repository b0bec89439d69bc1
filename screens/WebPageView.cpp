#include "screens/WebPageView.h"

WebPageView::WebPageView() = default;

WebPageView::~WebPageView() = default;

void WebPageView::show (const juce::File& newPage)
{
    page = newPage;
    goToURL (addressOf (page).toString (false));
}

bool WebPageView::pageAboutToLoad (const juce::String& newURL)
{
    return mayLoad (newURL, page);
}

void WebPageView::newWindowAttemptingToLoad (const juce::String&) { }
