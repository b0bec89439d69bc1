#pragma once

#include "ui/ParameterBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A text editor that shows a parameter's value text. Bound by key, it follows
    the hidden flag and replaces whatever was typed with the value text at
    each change message (the undo history goes with it); it never writes the
    parameter: a screen that needs the typed text reads it itself. */
class VornTextEditor : public juce::TextEditor, public juce::ChangeListener
{
public:
    explicit VornTextEditor (const juce::String& componentName = {});
    ~VornTextEditor() override;

    /** Unbound; monospaced 17-pixel font for what is typed; refresh. */
    void initialise();

    /** The binding rule, then refresh. */
    void setParameter (const juce::String& key, VornParameterManager& manager);
    VornParameter* getParameter() const noexcept { return binding.get(); }

    /** Bound: follow the hidden flag, clear text and undo history, show the value text. */
    void refresh();

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    ParameterBinding binding { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornTextEditor)
};
