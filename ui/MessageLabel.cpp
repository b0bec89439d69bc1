/*
 * The label's text is the message in the current interface language, set at construction and
 * rewritten on each change callback.
 */
#include "ui/MessageLabel.h"

MessageLabel::MessageLabel (const juce::String& componentName, const Message& shownMessage)
    : juce::Label (componentName, shownMessage.inInterfaceLanguage())
    , message (shownMessage)
{
}

MessageLabel::~MessageLabel() = default;

void MessageLabel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // No notification is sent, so the label's listeners are not told about a language rewrite.
    setText (message.inInterfaceLanguage(), juce::dontSendNotification);
}
