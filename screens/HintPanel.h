#pragma once

#include "screens/FirstRunPage.h"
#include "screens/PageView.h"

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

    The page view (WebKit in the application) exists only while the panel is
    visible: it is made when the panel is shown and deleted when it is
    hidden, so a start without news starts no WebKit.

    1018 x 650 at the frame's (0, 0). Message thread only.
*/
class HintPanel final : public FirstRunPage, public juce::ChangeListener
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

    /** Deletes the page view now, ending its page process whatever it is
        doing (for a quit); the panel stays as it is, without its page. */
    void releasePageView();

    /** The page view while the panel is visible, else nullptr. */
    PageView* getPageView() const noexcept { return view.get(); }
    juce::Button& getContinueButton() const noexcept { return *continueButton; }

    void buttonClicked (juce::Button* button) override;
    /** A new choice in LANGUAGE: the new language's page while the page is
        pending. (The list's own refreshes change nothing.) */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    /** Makes the page view when the panel shows, deletes it when it hides. */
    void visibilityChanged() override;

private:
    VornDoubleParameter* hint = nullptr;
    VornEnumParameter* language = nullptr;
    juce::File page;
    int languageOfPage = -1; // LANGUAGE's selection at the last reload
    std::unique_ptr<PageView> view;
    juce::Button* continueButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HintPanel)
};
