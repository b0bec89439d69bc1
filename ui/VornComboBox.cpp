/*
 * Shows an enum parameter, found by key through the binding, as a drop-down. refresh pulls the
 * parameter's enabled flag, hidden flag, items and selected id into the box, and refills the items
 * only when the list version moves. A user's choice goes back to the parameter through
 * handleAsyncUpdate. The registered chooser pointer at file scope is shared by every box, and
 * while the global TOUCH_SCREEN parameter is on it can replace the drop-down.
 */
#include "ui/VornComboBox.h"

#include "params/Translation.h"
#include "params/VornBoolParameter.h"
#include "params/VornEnumParameter.h"
#include "params/VornParameterManager.h"

namespace
{
VornComboBox::ListChooser* registeredChooser = nullptr;

// Reads the global parameter on each call, so a change of TOUCH_SCREEN counts from the next click;
// a missing parameter, or one that is not a bool, counts as off.
bool touchScreenOn()
{
    auto* touchScreen = dynamic_cast<VornBoolParameter*> (VornParameterManager::getGlobalParameter ("TOUCH_SCREEN"));
    return touchScreen != nullptr && touchScreen->getValue();
}
} // namespace

void VornComboBox::setListChooser (ListChooser* chooser) noexcept
{
    registeredChooser = chooser;
}

VornComboBox::ListChooser* VornComboBox::getListChooser() noexcept
{
    return registeredChooser;
}

VornComboBox::VornComboBox (const juce::String& componentName)
    : juce::ComboBox (componentName)
{
}

VornComboBox::~VornComboBox() = default;

void VornComboBox::setParameter (const juce::String& key, VornParameterManager& manager)
{
    // When bind gives no parameter, the box keeps its items, seen version and visibility as they
    // were.
    if (binding.bind (key, manager) == nullptr)
        return;

    versionSeen = -1; // another list: its version says nothing about these items
    binding.applyRequestedVisibility (*this, requestedVisible);
    refresh();
}

VornEnumParameter* VornComboBox::getParameter() const noexcept
{
    return binding.as<VornEnumParameter>();
}

void VornComboBox::refresh()
{
    auto* list = getParameter();
    if (list == nullptr)
        return;

    setEnabled (list->isEnabled());
    if (binding.hiddenFlagChanged())
        binding.applyRequestedVisibility (*this, requestedVisible);

    // Example: with versionSeen 3 and a list still at version 3 after only its selection changed,
    // nothing is refilled and only the id is reselected; at version 4 the items are rebuilt first.
    const int version = list->getListVersion();
    if (version != versionSeen)
    {
        fillItems (*list);
        versionSeen = version;
    }
    // Reselected after any refill, because clear empties the selection; no notification, so a
    // value coming from the parameter never reaches handleAsyncUpdate and is not written back.
    setSelectedId (list->getSelectedId(), juce::dontSendNotification);
}

void VornComboBox::setNoChoicesLabel (const juce::String& label)
{
    // The untranslated label is kept so that changeListenerCallback can translate it again when
    // the language changes.
    noChoicesLabel = label;
    setTextWhenNoChoicesAvailable (Translation::translate (label));
}

void VornComboBox::fillItems (const VornEnumParameter& list)
{
    clear (juce::dontSendNotification);
    const int count = list.getNumItems();
    for (int i = 0; i < count; ++i)
    {
        // The menu itself drops a separator that would start it or follow another.
        if (i > 0)
            addSeparator();
        // Example: items ("A",1), ("",2), ("C",3) give A, separator, separator, C; the skipped
        // item still adds its separator, and the menu shows only one.
        const auto text = list.getItemText (i);
        const int id = list.getItemId (i);
        if (text.isNotEmpty() && id != 0)
            addItem (text, id);
    }
}

void VornComboBox::setVisible (bool shouldBeVisible)
{
    // The request is kept so that a later change of the hidden flag can apply it again.
    requestedVisible = shouldBeVisible;
    binding.applyRequestedVisibility (*this, requestedVisible);
}

bool VornComboBox::opensListChooser() const
{
    auto* list = getParameter();
    // A box with nothing to choose drops down its "no choices" line: the
    // chooser would open an empty panel.
    return list != nullptr && !list->isCompact() && getNumItems() > 0 && registeredChooser != nullptr
        && touchScreenOn();
}

void VornComboBox::showPopup()
{
    if (opensListChooser())
    {
        // Only reached when opensListChooser held, so both the chooser and the bound list are
        // non-null here.
        registeredChooser->open (*getParameter());
        hidePopup(); // the click marked the drop-down active: clear the mark, close menus, repaint
        return;
    }
    juce::ComboBox::showPopup();
}

void VornComboBox::handleAsyncUpdate()
{
    // Writes the box's current id, flagged false; an unbound box writes nothing.
    if (auto* list = getParameter())
        list->selectId (getSelectedId(), false);
}

void VornComboBox::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // With no label set, the no-choices text is left as it is and only refresh runs.
    if (noChoicesLabel.isNotEmpty())
        setTextWhenNoChoicesAvailable (Translation::translate (noChoicesLabel));
    refresh();
}
