#pragma once

#include "screens/FirstRunPage.h"
#include "screens/PageView.h"

#include <functional>
#include <memory>

class VornDoubleParameter;
class VornEnumParameter;
class VornParameterManager;

/** The what's-new page: the release notes of this version, an HTML page in
    the user's language ("local/" in the library folder, named by the
    translation of "_hints"), shown until the user confirms having read them.

    Continue hides the page and stores HINT_NUMBER 5, so it is not shown at
    later starts; while HINT_NUMBER is below 5 the frame shows it at start-up
    (or after the knob tutorial on a first run). While it is pending, a change
    of language shows the page of the new language.

    The page view (the web browser in the application) exists only while the
    panel is visible: it is made when the panel is shown and deleted when it
    is hidden, so a start without news starts no browser.

    1018 x 650 at the frame's (0, 0). Message thread only.
*/
class HintPanel final : public FirstRunPage, public juce::ChangeListener, private juce::Timer
{
public:
    static constexpr int width = 1018, height = 650;
    /** HINT_NUMBER from which the page has been read. */
    static constexpr double readHint = 5.0;
    /** Where the page view lies. */
    static juce::Rectangle<int> pageBounds() { return { 64, 112, 880, 432 }; }

    explicit HintPanel (VornParameterManager& manager);
    ~HintPanel() override;

    /** True while HINT_NUMBER is below 5. */
    bool isHintPending() const;

    /** Points the page at the current language's file, now when a view
        shows it, else when the panel is next shown. */
    void reload();

    /** The file the page shows: the library's "local" folder and the
        translation of "_hints" in the current language. */
    static juce::File pageFileOfCurrentLanguage();
    /** The page of the last reload. */
    const juce::File& getPage() const noexcept { return page; }

    /** Deletes the page view now; the panel stays as it is, without its page. */
    void releasePageView();

    /** Deletes the page view once it has no messages to come (its page
        process has reported the loads it was given), at most
        maxWaitMilliseconds from now, then calls done: at once when it has
        none, else from a timer. For a quit: the message loop must still run
        while the view goes, and not in a nested loop (see ~WebPageView). A
        second call before the first is done replaces its done. Prints
        whether the view is kept, how long it was, and whether its reports
        were all in. */
    void releasePageViewThen (std::function<void()> done, juce::uint32 maxWaitMilliseconds = releaseWaitMilliseconds);

    /** The page view while the panel is visible, else nullptr. */
    PageView* getPageView() const noexcept { return view.get(); }
    juce::Button& getContinueButton() const noexcept { return *continueButton; }

    void buttonClicked (juce::Button* button) override;
    /** A new choice in LANGUAGE: the new language's page while the page is
        pending. (The list's own refreshes change nothing.) */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    /** Makes the page view when the panel shows, deletes it when it hides. */
    void visibilityChanged() override;

    /** How long releasePageViewThen waits for the page's reports by
        default, in milliseconds: the page process reports its first load
        a few seconds after the view is made, several times that on a
        machine loaded past its cores, and only one that has hung never
        does. */
    static constexpr juce::uint32 releaseWaitMilliseconds = 30000;

private:
    void timerCallback() override;

    VornDoubleParameter* hint = nullptr;
    VornEnumParameter* language = nullptr;
    juce::File page;
    int languageOfPage = -1; // LANGUAGE's selection at the last reload
    std::unique_ptr<PageView> view;
    juce::Button* continueButton = nullptr;
    std::function<void()> whenReleased;
    juce::uint32 releaseAsked = 0, releaseDeadline = 0; // Time::getMillisecondCounter()

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HintPanel)
};
