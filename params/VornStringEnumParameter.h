#pragma once

#include "params/VornEnumParameter.h"

/** A list whose items carry a translation label (or a plain text) and its
    translated text; the texts follow the language.

    In a grouped list an id that is a multiple of 1000 is a group header and
    the other ids are its members ((group + 1) x 1000 + index + 1).
*/
class VornStringEnumParameter : public VornEnumParameter
{
public:
    VornStringEnumParameter (const juce::String& key, const juce::String& label, const juce::String& group,
                             bool grouped = false, bool compact = false);
    ~VornStringEnumParameter() override;

    /** ANY: whether ids that are multiples of 1000 are group headers. */
    bool isGrouped() const noexcept { return grouped; }

    /** CT: appends an item unless its id is present; posts no change message. */
    void addItem (int id, const juce::String& itemLabel);

    /** CT: gives the first item with id 1000 a new label and text, then
        bumps the list version; nothing when there is no such item. */
    void setCustomItemText (const juce::String& itemLabel);

    /** CT: rebuilds every text from its label and advances the list version (no message). */
    void retranslateItems();

    /** ANY: the label of the item at index; empty out of range. */
    juce::String getItemLabel (int index) const;

    /** The translated text of the item at index; empty out of range. */
    juce::String getItemText (int index) const override;
    /** The text of the selected item; empty when nothing is selected. */
    juce::String getValueText() const override;

    /** CT: on a change of language, re-translates the items and posts a change message. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    const bool grouped;
};
