#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <set>

/** Every alert and confirmation the user sees passes through here, so that the
    core runs headless and tests can record alerts and script answers.

    The application installs a presenter that opens real alert windows; without
    one, warnings are printed to the standard output and questions are answered
    with the presenter's default (cancel).
*/
class Alerts
{
public:
    /** What shows the alerts. Implementations are called on the message thread. */
    struct Presenter
    {
        virtual ~Presenter() = default;

        /** A warning that does not wait: the operation goes on at once. */
        virtual void showWarning (const juce::String& title, const juce::String& text) = 0;

        /** An OK/cancel question with a question icon; true for OK. Waits for the
            answer. okButton and cancelButton are the buttons' texts, empty for
            the presenter's own (the translated "_ok" and "_cancel"). */
        virtual bool askOkCancel (const juce::String& title, const juce::String& text, const juce::String& okButton,
                                  const juce::String& cancelButton)
            = 0;
    };

    /** Installs a presenter (not owned) or, with nullptr, returns to the console one. */
    static void setPresenter (Presenter* presenter);

    static void showWarning (const juce::String& title, const juce::String& text);

    /** Asks the installed presenter; empty button texts leave the presenter's own. */
    static bool askOkCancel (const juce::String& title, const juce::String& text, const juce::String& okButton = {},
                             const juce::String& cancelButton = {});

    /** A warning about something done again and again (a save that keeps
        failing): shown at the first failure, then again only after a success,
        so that a file that cannot be written is reported once, not at every
        save. */
    class RepeatedFailure
    {
    public:
        /** CT: the outcome of the latest attempt; a failure shows the warning
            unless it has been shown since the last success. */
        void report (const juce::Result& outcome, const juce::String& title, const juce::String& text);

    private:
        bool shown = false;
    };

    /** What warnings shown once in a program run have named already (a file
        skipped, the odd names of a folder), as a library is looked through
        again and again. Any thread. */
    class OncePerRun
    {
    public:
        /** True the first time key is given. */
        bool isNew (const juce::String& key);
        /** Those of keys not given before, in their order; all are kept. */
        juce::StringArray newOf (const juce::StringArray& keys);

    private:
        std::mutex lock;
        std::set<juce::String> seen;
    };

    /** What lines() gives of the lines at most, in characters, the line of how
        many more aside: the window shows only the first 2048 characters of a
        warning, and would drop the count of the rest without a word. */
    static constexpr int maximumLinesCharacters = 1500;

    /** Lines for a warning, one a line: the first `most` of them, as many as
        fit in maximumLinesCharacters (the first cut to fit, when even it does
        not), then how many more there are, so a file of a million faults gives
        a readable alert. */
    static juce::String lines (const juce::StringArray& lines, int most = 20);
};
