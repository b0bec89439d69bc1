// The binding rule over every bound widget kind: what each shows of its
// parameter, how it follows the hidden and enabled flags and the language,
// and what a user's action writes back.

#include "GuiFixtures.h"

#include "ui/VornComboBox.h"
#include "ui/VornImageButton.h"
#include "ui/VornLabel.h"
#include "ui/VornSlider.h"
#include "ui/VornTextButton.h"
#include "ui/VornTextEditor.h"

#include <gtest/gtest.h>

namespace cornavox::test
{
namespace
{
/** What the widget shows of its parameter, as one text. */
juce::String shownBy (juce::Component& widget)
{
    auto toggle = [] (juce::Button& b) { return juce::String (b.getToggleState() ? "[on]" : "[off]"); };
    if (auto* label = dynamic_cast<VornLabel*> (&widget))
        return label->getText();
    if (auto* text = dynamic_cast<VornTextButton*> (&widget))
        return text->getButtonText() + " " + toggle (*text);
    if (auto* image = dynamic_cast<VornImageButton*> (&widget))
        return toggle (*image);
    if (auto* editor = dynamic_cast<VornTextEditor*> (&widget))
        return editor->getText();
    if (auto* slider = dynamic_cast<VornSlider*> (&widget))
        return juce::String (slider->getValue(), 2);
    if (auto* box = dynamic_cast<VornComboBox*> (&widget))
        return box->getText();
    return "?";
}

struct WidgetKind
{
    const char* name;
    const char* key;
    /** Made, named and bound to key as a screen does. */
    std::function<std::unique_ptr<juce::Component> (VornParameterManager&, const char* key)> make;
    /** Buttons remember what the screen asked; the others follow the flag. */
    bool remembersRequest;
    /** The widget's own enabled state follows the parameter's flag. */
    bool followsEnabled;
    /** Shown at binding, after the values below are set quietly (as the
        engine or MIDI would), and after switching to French. */
    const char* shownAtBinding;
    const char* shownAfterChange;
    const char* shownInFrench;
    /** What a user does with it, and how often that calls the owner. */
    std::function<void (juce::Component&)> userAction;
    int ownerCalls;

    // A friend, found through its argument alone: no name of the namespace that another file could meet.
    friend std::ostream& operator<< (std::ostream& out, const WidgetKind& kind) { return out << kind.name; }
};

/** Sets every test parameter without calling its owner, as the engine does. */
void changeQuietly (TestParameters& p)
{
    p.flag().setValue (true, true);
    p.level().setValue (70.0, true);
    p.text().setValue ("_save", true, false);
    p.list().selectId (3, true);
}

const WidgetKind kinds[] = {
    { "label with value display", "TEST_FLAG",
      [] (VornParameterManager& m, const char* key)
      {
          auto label = std::make_unique<VornLabel> ("flagLabel", "_midi");
          label->setParameter (key, m);
          label->setShowParameterValue (true);
          return label;
      },
      false, false, "", "SAVE", "ENREGISTRER", [] (juce::Component&) {}, 0 },
    { "text button", "TEST_FLAG",
      [] (VornParameterManager& m, const char* key)
      {
          auto button = std::make_unique<VornTextButton> ("flagButton", "_midi");
          button->setParameter (key, m);
          return button;
      },
      true, true, "SAVE [off]", "SAVE [on]", "ENREGISTRER [on]",
      [] (juce::Component& c) { clickAndDeliver (dynamic_cast<juce::Button&> (c)); }, 1 },
    { "image button", "TEST_FLAG",
      [] (VornParameterManager& m, const char* key)
      {
          auto button = std::make_unique<VornImageButton> ("flagImage");
          button->setParameter (key, m);
          return button;
      },
      true, true, "[off]", "[on]", "[on]", [] (juce::Component& c) { clickAndDeliver (dynamic_cast<juce::Button&> (c)); }, 1 },
    { "text editor", "TEST_TEXT",
      [] (VornParameterManager& m, const char* key)
      {
          auto editor = std::make_unique<VornTextEditor> ("textEditor");
          editor->setParameter (key, m);
          return editor;
      },
      false, false, "abc", "_save", "_save",
      [] (juce::Component& c) { dynamic_cast<juce::TextEditor&> (c).insertTextAtCaret ("typed"); }, 0 },
    { "knob", "TEST_LEVEL",
      [] (VornParameterManager& m, const char* key)
      {
          auto knob = std::make_unique<VornSlider> ("levelSlider_B");
          knob->setParameter (key, m);
          return knob;
      },
      false, false, "50.00", "70.00", "70.00",
      [] (juce::Component& c)
      {
          Finger finger (c, c.getBounds().getCentre());
          finger.press();
          finger.dragBy (11, 0);
          finger.dragBy (26, 0);
          finger.lift();
      },
      1 },
    { "combo box", "TEST_LIST",
      [] (VornParameterManager& m, const char* key)
      {
          auto box = std::make_unique<VornComboBox> ("listCombo");
          box->setParameter (key, m);
          return box;
      },
      true, true, "B", "SAVE", "ENREGISTRER",
      [] (juce::Component& c)
      {
          // What the drop-down hands the box when an item is picked; a
          // disabled box opens no drop-down.
          auto& box = dynamic_cast<juce::ComboBox&> (c);
          if (box.isEnabled())
              box.setSelectedId (2, juce::sendNotificationAsync);
          deliverChanges();
      },
      1 },
};

class Binding : public ::testing::TestWithParam<WidgetKind>
{
protected:
    Binding()
    {
        parent.setBounds (0, 0, 600, 400);
        widget = GetParam().make (*parameters.manager, GetParam().key);
        widget->setBounds (200, 150, 100, 100);
        parent.addAndMakeVisible (*widget);
        deliverChanges();
        parameters.owner.calls = 0;
    }

    GuiModel model;
    TestParameters parameters;
    juce::Component parent;
    std::unique_ptr<juce::Component> widget;
};
} // namespace

TEST_P (Binding, ShowsItsParameterWithoutWritingBackAndFollowsTheLanguage)
{
    EXPECT_EQ (shownBy (*widget), GetParam().shownAtBinding);

    changeQuietly (parameters);
    deliverChanges();
    EXPECT_EQ (shownBy (*widget), GetParam().shownAfterChange);

    GuiModel::setLanguage ("français");
    EXPECT_EQ (shownBy (*widget), GetParam().shownInFrench);
    EXPECT_EQ (parameters.owner.calls, 0) << "a shown value was written back";
}

TEST_P (Binding, HiddenFlagAndTheScreensRequest)
{
    auto& flagged = *parameters.manager->getParameter (GetParam().key);
    flagged.setHidden (true);
    deliverChanges();
    EXPECT_FALSE (widget->isVisible());
    flagged.setHidden (false);
    deliverChanges();
    EXPECT_TRUE (widget->isVisible());

    // The screen hides it; the flag goes on and off again.
    widget->setVisible (false);
    flagged.setHidden (true);
    deliverChanges();
    flagged.setHidden (false);
    deliverChanges();
    EXPECT_EQ (widget->isVisible(), !GetParam().remembersRequest)
        << "a remembered request keeps it hidden; following the flag shows it";

    // The screen asks to show it while the flag is on.
    flagged.setHidden (true);
    deliverChanges();
    widget->setVisible (true);
    EXPECT_EQ (widget->isVisible(), !GetParam().remembersRequest);
}

TEST_P (Binding, DisabledParameterTakesNoUserAction)
{
    for (int i = 0; i < parameters.manager->getNumParameters(); ++i)
        parameters.manager->getParameterAt (i)->setEnabled (false);
    deliverChanges();
    EXPECT_EQ (widget->isEnabled(), !GetParam().followsEnabled);

    GetParam().userAction (*widget);
    deliverChanges();
    EXPECT_EQ (parameters.owner.calls, 0);
}

TEST_P (Binding, UserActionCallsTheOwnerAsOften)
{
    const auto before = shownBy (*widget);
    GetParam().userAction (*widget);
    EXPECT_EQ (parameters.owner.calls, GetParam().ownerCalls);

    deliverChanges();
    if (GetParam().ownerCalls > 0)
        EXPECT_NE (shownBy (*widget), before) << "the widget follows what it wrote";
    EXPECT_EQ (parameters.owner.calls, GetParam().ownerCalls) << "the change message wrote back";
}

INSTANTIATE_TEST_SUITE_P (WidgetKinds, Binding, ::testing::ValuesIn (kinds),
                          [] (const auto& info) { return testNameOf (info.param.name); });
} // namespace cornavox::test
