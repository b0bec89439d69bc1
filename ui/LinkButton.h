#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A hyperlink button that looks and behaves like the framework's, but hands
    its address to DocumentViewer::openLink instead of the framework's opener
    (which on Linux builds a shell command line from it). Only "https:" and
    "mailto:" addresses open; an empty address leaves the button disabled. */
class LinkButton : public juce::HyperlinkButton
{
public:
    /** Shows text and opens address; disabled while address is empty. */
    LinkButton (const juce::String& text, const juce::String& address);

    const juce::String& getAddress() const noexcept { return address; }

    void clicked() override;

private:
    juce::String address;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkButton)
};
