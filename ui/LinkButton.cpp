#include "ui/LinkButton.h"

#include "platform/DocumentViewer.h"

LinkButton::LinkButton (const juce::String& text, const juce::String& target)
    : juce::HyperlinkButton (text, juce::URL (target))
    , address (target)
{
    setTooltip (target);
    setEnabled (target.isNotEmpty());
}

void LinkButton::clicked()
{
    // What the system cannot open is not reported, as for the other links.
    DocumentViewer::openLink (address);
}
