/*
 * Shows the release-notes page while HINT_NUMBER is below readHint, and keeps the page view alive
 * only while the panel is visible. The constructor binds HINT_NUMBER and LANGUAGE and listens to
 * LANGUAGE. reload records the file and the language in use, and visibilityChanged builds the view
 * and shows that file, or releases the view on hiding. Continue hides the panel and raises
 * HINT_NUMBER to readHint.
 */
#include "screens/HintPanel.h"

#include "params/Translation.h"
#include "params/VornDoubleParameter.h"
#include "params/VornEnumParameter.h"
#include "params/VornParameterManager.h"
#include "platform/AppFolders.h"
#include "ui/VornLabel.h"
#include "ui/VornTextButton.h"

HintPanel::HintPanel (VornParameterManager& m)
    : FirstRunPage (Logo::none, width, height)
{
    // The continue button must exist before the view, because visibilityChanged inserts the view
    // just above it in child order, below the title.
    continueButton = &children.add (FirstRunPage::continueButton (m, "continueButton"), { 840, 560, 136, 48 });
    // The page view goes between the button and the title when it is made.
    children.add (pageTitle (m, "new VornLabel", "_whats_new"), { 40, 16, 1008, 80 });

    // Either pointer is null if its key is missing or of another type; every later use checks for
    // this.
    hint = dynamic_cast<VornDoubleParameter*> (VornParameterManager::getGlobalParameter ("HINT_NUMBER"));
    language = dynamic_cast<VornEnumParameter*> (VornParameterManager::getGlobalParameter ("LANGUAGE"));
    if (language != nullptr)
        language->addChangeListener (this);
    resized();
    reload();
}

HintPanel::~HintPanel()
{
    if (language != nullptr)
        language->removeChangeListener (this);
    view.reset();
}

bool HintPanel::isHintPending() const
{
    // With no HINT_NUMBER parameter, the page never counts as pending.
    return hint != nullptr && hint->getValue() < readHint;
}

juce::File HintPanel::pageFileOfCurrentLanguage()
{
    return AppFolders::getLocalFolder().getChildFile (Translation::translate ("_hints"));
}

void HintPanel::reload()
{
    page = pageFileOfCurrentLanguage();
    // Set to -1 when LANGUAGE is missing; in that case no listener is added, so the value is never
    // compared.
    languageOfPage = language != nullptr ? language->getSelectedId() : -1;
    if (view != nullptr)
        view->show (page);
}

void HintPanel::visibilityChanged()
{
    FirstRunPage::visibilityChanged();
    if (isVisible() && view == nullptr)
    {
        view = PageView::create();
        auto& shown = view->getComponent();
        shown.setName ("hintBrowser");
        addAndMakeVisible (shown, getIndexOfChildComponent (continueButton) + 1);
        shown.setBounds (pageBounds());
        view->show (page);
    }
    else if (!isVisible())
    {
        releasePageView();
    }
}

void HintPanel::releasePageView()
{
    if (view == nullptr)
        return;
    removeChildComponent (&view->getComponent());
    view.reset();
}

void HintPanel::buttonClicked (juce::Button* button)
{
    if (button != continueButton)
        return;
    // Hiding runs visibilityChanged, which deletes the page view.
    setVisible (false);
    if (hint != nullptr)
        hint->setValueQuantised (readHint, false);
}

void HintPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Skips broadcasts that leave the selection unchanged, and any change once the page has been
    // read.
    if (source == language && language->getSelectedId() != languageOfPage && isHintPending())
        reload();
}
