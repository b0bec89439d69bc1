#pragma once

#include "ui/ParameterBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A text editor that shows a parameter's value text. Bound by key, it follows
    the hidden flag and replaces whatever was typed with the value text at
    each change message (the undo history goes with it); it never writes the
    parameter: a screen that needs the typed text reads it itself.

    A long text that changes often (a log) can be shown at most once per
    interval: changes that arrive sooner are shown together when it ends. */
class VornTextEditor : public juce::TextEditor, public juce::ChangeListener, private juce::Timer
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

    /** Shows the value at most once per interval; 0 (the default) at every change. */
    void setMinimumRefreshInterval (int milliseconds);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void timerCallback() override;

    int refreshInterval = 0;
    double lastRefresh = 0.0;

    ParameterBinding binding { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornTextEditor)
};
