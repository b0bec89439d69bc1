#pragma once

#include "ui/ParameterBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VornEnumParameter;

/** A drop-down bound by key to a list parameter.

    It fills its items from the list whenever the list version differs from
    the one it last filled from (a change of the selected id alone only
    reselects), skipping items with an empty text or id 0; a separator goes
    before every later item, and the menu drops one that would follow another
    or start the menu. Values from the parameter are selected without
    notification, so nothing shown is written back.

    A user's choice is written with VornEnumParameter::selectId, not quietly,
    from the box's asynchronous update: the parameter's owner is called once
    on the message thread. The box's own juce::ComboBox::Listeners and
    onChange are never called; a screen that needs to react listens to the
    parameter.

    While the application-wide TOUCH_SCREEN is on, a click on a box whose list
    is not compact opens the registered list chooser (a full panel of large
    rows) in place of the drop-down; with no chooser registered, or nothing to
    choose, it drops down (a box without items shows its no-choices text).

    Visibility is the remembered request, as for buttons: shown only while the
    screen wants it shown and the parameter is not hidden. Message thread only.
*/
class VornComboBox : public juce::ComboBox, public juce::ChangeListener
{
public:
    /** What a combo box opens in touch-screen mode in place of its drop-down.
        The application's one chooser registers itself while it lives. */
    class ListChooser
    {
    public:
        virtual ~ListChooser() = default;
        /** Shows the chooser for list; the chooser selects the chosen id in it. */
        virtual void open (VornEnumParameter& list) = 0;
    };

    /** Registers chooser (not owned) as the application's list chooser;
        nullptr leaves none. The chooser clears it before it is destroyed. */
    static void setListChooser (ListChooser* chooser) noexcept;
    static ListChooser* getListChooser() noexcept;

    explicit VornComboBox (const juce::String& componentName = {});
    ~VornComboBox() override;

    /** The binding rule: release, empty key stops, look up, listen; then the
        hidden flag with the remembered request, then refresh. A new binding
        refills the items from the new list. */
    void setParameter (const juce::String& key, VornParameterManager& manager);
    /** The bound list, or nullptr (also when the key found another kind of parameter). */
    VornEnumParameter* getParameter() const noexcept;

    /** Enabled flag, hidden flag, items when the list version moved, selected id. */
    void refresh();

    /** The translation label of what the drop-down shows while the box has no
        item; it follows the interface's language. */
    void setNoChoicesLabel (const juce::String& label);

    /** Records the request; shown only while it is true and the parameter is not hidden. */
    void setVisible (bool shouldBeVisible) override;
    bool isVisibilityRequested() const noexcept { return requestedVisible; }

    /** True while a click opens the list chooser: TOUCH_SCREEN on, the bound
        list not compact and with items shown, a chooser registered. */
    bool opensListChooser() const;

    /** The list chooser when opensListChooser, else the drop-down. */
    void showPopup() override;

    /** A user's choice: selects it in the bound list, not quietly. */
    void handleAsyncUpdate() override;

    /** The bound parameter or Translation: refresh. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void fillItems (const VornEnumParameter& list);

    ParameterBinding binding { *this };
    TranslationFollower translation { *this };
    juce::String noChoicesLabel;
    bool requestedVisible = true;
    int versionSeen = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornComboBox)
};
