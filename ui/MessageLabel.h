#pragma once

#include "base/Message.h"
#include "ui/ParameterBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A label that shows one of our own messages (a Message of the table) in
    the interface's language, written again after every change of language.
    Drawn as every label is, by the look-and-feel after its component name.
    Message thread only. */
class MessageLabel : public juce::Label, public juce::ChangeListener
{
public:
    MessageLabel (const juce::String& componentName, const Message& message);
    ~MessageLabel() override;

    const Message& getMessage() const noexcept { return message; }

    /** Any source (the shared Translation): the message written again. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    const Message message;
    TranslationFollower translation { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageLabel)
};
