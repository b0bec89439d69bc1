#include "platform/Alerts.h"

#include <atomic>
#include <iostream>

namespace
{
struct ConsolePresenter final : Alerts::Presenter
{
    void showWarning (const juce::String& title, const juce::String& text) override
    {
        std::cout << title << ": " << text << std::endl;
    }

    bool askOkCancel (const juce::String& title, const juce::String& text, const juce::String&,
                      const juce::String&) override
    {
        std::cout << title << ": " << text << " (cancelled: no one to ask)" << std::endl;
        return false;
    }
};

ConsolePresenter consolePresenter;
std::atomic<Alerts::Presenter*> currentPresenter { nullptr };

Alerts::Presenter& presenter()
{
    if (auto* p = currentPresenter.load())
        return *p;
    return consolePresenter;
}
} // namespace

void Alerts::setPresenter (Presenter* p)
{
    currentPresenter.store (p);
}

void Alerts::showWarning (const juce::String& title, const juce::String& text)
{
    presenter().showWarning (title, text);
}

bool Alerts::askOkCancel (const juce::String& title, const juce::String& text, const juce::String& okButton,
                          const juce::String& cancelButton)
{
    return presenter().askOkCancel (title, text, okButton, cancelButton);
}

void Alerts::RepeatedFailure::report (const juce::Result& outcome, const juce::String& title, const juce::String& text)
{
    if (outcome.failed() && !shown)
        showWarning (title, text);
    shown = outcome.failed();
}

juce::String Alerts::lines (const juce::StringArray& all, int most)
{
    if (all.size() <= most)
        return all.joinIntoString ("\n");
    juce::StringArray shown;
    for (int i = 0; i < most; ++i)
        shown.add (all[i]);
    shown.add ("(and " + juce::String (all.size() - most) + " more)");
    return shown.joinIntoString ("\n");
}
