/*
 * Routes every warning and question to the installed presenter, or to a console presenter that
 * writes English to standard output, or to standard error once printToStandardError has run. The
 * presenter pointer and the stream choice are atomics, so either can be switched from any thread.
 * RepeatedFailure and OncePerRun suppress repeats, and lines caps a long list with a count of the
 * rest.
 */
#include "platform/Alerts.h"

#include "OwnMessageBuilders.h"

#include <atomic>
#include <iostream>

namespace
{
std::atomic<bool> consoleOnStandardError { false };

/** Our messages in English, as the console has them. */
struct ConsolePresenter final : Alerts::Presenter
{
    static std::ostream& console() { return consoleOnStandardError.load() ? std::cerr : std::cout; }

    void showWarning (const Message& title, const Message& text) override
    {
        console() << title << ": " << text << std::endl;
    }

    bool askOkCancel (const Message& title, const Message& text, const Message&, const Message&) override
    {
        console() << title << ": " << text << " (cancelled: no one to ask)" << std::endl;
        // Returning false means a headless run always takes the cancel path.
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

void Alerts::printToStandardError()
{
    consoleOnStandardError.store (true);
}

void Alerts::showWarning (const Message& title, const Message& text)
{
    presenter().showWarning (title, text);
}

bool Alerts::askOkCancel (const Message& title, const Message& text, const Message& okButton,
                          const Message& cancelButton)
{
    return presenter().askOkCancel (title, text, okButton, cancelButton);
}

void Alerts::RepeatedFailure::report (const Status& outcome, const Message& title, const Message& text)
{
    // shown follows the latest outcome: for fail, fail, succeed, fail, the warning appears at the
    // first and fourth reports only.
    if (outcome.failed() && !shown)
        showWarning (title, text);
    shown = outcome.failed();
}

bool Alerts::OncePerRun::isNew (const juce::String& key)
{
    const std::lock_guard<std::mutex> hold (lock);
    // insert's second is false for a key already seen, so only the first call with each key
    // returns true.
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

Message Alerts::lines (const std::vector<Message>& all, int most)
{
    std::vector<Message> shown;
    int characters = 0;
    for (auto& line : all)
    {
        // Each line after the first adds one character for its line break.
        characters += line.inEnglish().length() + (shown.empty() ? 0 : 1);
        // The first line is always kept, because the limit applies only once shown is non-empty.
        // With 25 short lines and most 20, the loop stops at the 21st line and andMore reports 5.
        if (static_cast<int> (shown.size()) == most || (characters > maximumLinesCharacters && !shown.empty()))
            break;
        shown.push_back (line);
    }
    if (shown.size() < all.size())
        shown.push_back (Messages::andMore (static_cast<juce::int64> (all.size() - shown.size())));
    return Message::lines (std::move (shown));
}
