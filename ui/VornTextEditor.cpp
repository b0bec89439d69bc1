/*
 * Shows a bound parameter's value text, rewritten on each change message but, when an interval is
 * set, at most once per interval, a timer showing the changes that arrive sooner.
 */
#include "ui/VornTextEditor.h"

#include "params/VornParameter.h"

VornTextEditor::VornTextEditor (const juce::String& componentName)
    : juce::TextEditor (componentName, 0)
{
    initialise();
}

VornTextEditor::~VornTextEditor()
{
    stopTimer();
}

void VornTextEditor::initialise()
{
    binding.release();
    setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 17.0f, juce::Font::plain));
    refresh();
}

void VornTextEditor::setParameter (const juce::String& key, VornParameterManager& manager)
{
    binding.bind (key, manager);
    refresh();
}

void VornTextEditor::refresh()
{
    auto* parameter = binding.get();
    if (parameter == nullptr)
        return;

    binding.followHiddenFlag (*this);
    // Clearing first also drops the undo history, so nothing typed can be undone back over the new
    // value.
    clear();
    setText (parameter->getValueText(), false);
    lastRefresh = juce::Time::getMillisecondCounterHiRes();
}

void VornTextEditor::setMinimumRefreshInterval (int milliseconds)
{
    refreshInterval = juce::jmax (0, milliseconds);
}

void VornTextEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (isTimerRunning())
        return; // the change will be shown when the interval ends

    // With lastRefresh 1000 ms, interval 250 and now 1100, wait is 150, so the timer shows the
    // change 150 ms later.
    const double wait = lastRefresh + refreshInterval - juce::Time::getMillisecondCounterHiRes();
    if (refreshInterval == 0 || wait <= 0.0)
        refresh();
    else
        startTimer (juce::jmax (1, juce::roundToInt (wait)));
}

void VornTextEditor::timerCallback()
{
    // Stopped first so the timer fires once per wait.
    stopTimer();
    refresh();
}
