#pragma once

#include "ui/VornComboBox.h"
#include "ui/VornParameterTab.h"
#include "ui/VornTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The full-panel list that replaces a combo box's drop-down while the
    touch-screen preference is on: large rows for a finger, OK and cancel.

    The frame makes one, hidden, at (0, 0) in front of the screens. While it
    lives it is the application's list chooser, the one that VornComboBox
    opens for a list that is not compact; its destructor withdraws it, after
    which combo boxes drop down as usual.

    open shows a list with the tick on its selected item and no highlighted
    row. A click only remembers the row; OK (or a double-click) selects that
    row's id in the list, not quietly, so the list's owner applies it and
    every widget bound to the list follows. Cancel, or OK without a clicked
    row, leaves the list as it was. Either button hides the panel.

    1018 x 620: a translucent veil with a dark rounded panel in the middle.
    Message thread only.
*/
class ParameterChooserPanel : public juce::Component,
                              public VornParameterTabListener,
                              public juce::Button::Listener,
                              public VornComboBox::ListChooser
{
public:
    static constexpr int width = 1018, height = 620;

    /** Hidden, registered as the application's list chooser. */
    explicit ParameterChooserPanel (VornParameterManager& manager);
    /** Withdraws the registration when it is still this panel's. */
    ~ParameterChooserPanel() override;

    /** Shows list, comes to the front with the keyboard focus. */
    void open (VornEnumParameter& list) override;

    /** The registered panel, or nullptr. */
    static ParameterChooserPanel* getRegistered() noexcept;

    VornParameterTab& getListTab() noexcept { return listTab; }
    VornTextButton& getOkButton() noexcept { return okButton; }
    VornTextButton& getCancelButton() noexcept { return cancelButton; }

    void buttonClicked (juce::Button* button) override;
    void rowDoubleClicked (VornParameterTab& tab) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    VornParameterManager& manager;
    VornTextButton okButton { "okButton", "OK" };
    VornTextButton cancelButton { "cancelButton", "_cancel" };
    VornParameterTab listTab { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterChooserPanel)
};
