#pragma once

#include "base/Message.h"

#include <juce_core/juce_core.h>

#include <mutex>
#include <set>
#include <vector>

/** Every alert and confirmation the user sees passes through here, so that the
    core runs headless and tests can record alerts and script answers.

    The application installs a presenter that opens real alert windows; without
    one, warnings are printed to the standard output (or the standard error,
    printToStandardError) and questions are answered with the presenter's
    default (cancel).
*/
class Alerts
{
public:
    /** What shows the alerts. Implementations are called on the message thread.
        A presenter gets each message as data (Message) and writes it in the
        language it shows: the console in English, the window in the
        interface's language. */
    struct Presenter
    {
        virtual ~Presenter() = default;

        /** A warning that does not wait: the operation goes on at once. */
        virtual void showWarning (const Message& title, const Message& text) = 0;

        /** An OK/cancel question with a question icon; true for OK. Waits for the
            answer. okButton and cancelButton are the buttons' texts, no message
            for the presenter's own (the translated "_ok" and "_cancel"). */
        virtual bool askOkCancel (const Message& title, const Message& text, const Message& okButton,
                                  const Message& cancelButton)
            = 0;
    };

    /** Installs a presenter (not owned) or, with nullptr, returns to the console one. */
    static void setPresenter (Presenter* presenter);

    /** From now on the console presenter prints to the standard error, for a
        program whose standard output is its result (cornavox-offline, whose
        listings a script reads): a warning never lands among its rows. */
    static void printToStandardError();

    static void showWarning (const Message& title, const Message& text);

    /** Asks the installed presenter; buttons without a message are the presenter's own. */
    static bool askOkCancel (const Message& title, const Message& text, const Message& okButton = {},
                             const Message& cancelButton = {});

    /** A warning about something done again and again (a save that keeps
        failing): shown at the first failure, then again only after a success,
        so that a file that cannot be written is reported once, not at every
        save. */
    class RepeatedFailure
    {
    public:
        /** CT: the outcome of the latest attempt; a failure shows the warning
            unless it has been shown since the last success. */
        void report (const Status& outcome, const Message& title, const Message& text);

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

    /** What lines() gives of the lines at most, in characters of their
        English, the line of how many more aside: a warning of a million
        faults stays one a person reads. */
    static constexpr int maximumLinesCharacters = 1500;

    /** Lines for a warning ({lines}), one a line: the first `most` of them,
        as many as fit in maximumLinesCharacters of English, then how many more
        there are. The first line is shown whole however long: a name in it is
        never cut here, the window shortens a name too long for it. */
    static Message lines (const std::vector<Message>& lines, int most = 20);
};
