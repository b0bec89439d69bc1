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

bool Alerts::OncePerRun::isNew (const juce::String& key)
{
    const std::lock_guard<std::mutex> hold (lock);
    return seen.insert (key).second;
}

juce::StringArray Alerts::OncePerRun::newOf (const juce::StringArray& keys)
{
    juce::StringArray fresh;
    const std::lock_guard<std::mutex> hold (lock);
    for (auto& key : keys)
        if (seen.insert (key).second)
            fresh.add (key);
    return fresh;
}

juce::String Alerts::lines (const juce::StringArray& all, int most)
{
    juce::StringArray shown;
    int characters = 0;
    for (auto& line : all)
    {
        characters += line.length() + (shown.isEmpty() ? 0 : 1);
        if (shown.size() == most || characters > maximumLinesCharacters)
            break;
        shown.add (line);
    }
    if (shown.isEmpty() && !all.isEmpty())
        shown.add (all[0].substring (0, maximumLinesCharacters - 3) + "...");
    if (shown.size() < all.size())
        shown.add ("(and " + juce::String (all.size() - shown.size()) + " more)");
    return shown.joinIntoString ("\n");
}
