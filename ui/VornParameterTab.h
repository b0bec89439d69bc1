#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VornEnumParameter;
class VornParameterManager;
class VornParameterTab;

/** Told when a row of a list tab is double-clicked (the choosers close on it). */
class VornParameterTabListener
{
public:
    virtual ~VornParameterTabListener() = default;
    /** After the tab has handled the row as a selection. */
    virtual void rowDoubleClicked (VornParameterTab& tab) = 0;
};

/** A scrolling list of a list parameter's items in 40-pixel rows, for a finger.

    Immediate mode (made with a key): a selected row is written into the
    parameter at once, not quietly. Deferred mode (made with a listener only):
    the tab only remembers the row until its panel calls applySelection. A row
    beyond the list, or no row, selects id 0 (which leaves a list without an
    item 0 with no selection).

    The item of the marked id carries a tick, whatever row is highlighted.
    When the list version differs from the one the rows were made from, the
    rows are made again, the highlighted row is cleared and the mark found
    again in the new items. Message thread only.
*/
class VornParameterTab : public juce::Component, public juce::ListBoxModel, public juce::ChangeListener
{
public:
    static constexpr int rowHeight = 40;
    /** The list box lies this far inside the tab on every side. */
    static constexpr int margin = 8;

    /** Immediate mode on the list the manager's lookup gives for key. */
    VornParameterTab (VornParameterManager& manager, const juce::String& key,
                      VornParameterTabListener* listener = nullptr);
    /** Deferred mode, attached to no list until setEnumParameter. */
    explicit VornParameterTab (VornParameterTabListener& listener);
    ~VornParameterTab() override;

    /** Attaches list (or none): forgets the remembered row, marks the list's
        selected id, shows the items and clears the highlighted row. */
    void setEnumParameter (VornEnumParameter* list);
    VornEnumParameter* getEnumParameter() const noexcept { return list; }

    /** The tick goes to the first item with id (none when the list has none). */
    void setMarkedId (int id);
    int getMarkedId() const noexcept { return markedId; }
    /** The row of the tick, or -1. */
    int getMarkedRow() const noexcept { return markedRow; }

    bool isDeferred() const noexcept { return deferred; }
    /** Deferred mode: the row last clicked since the list was attached, or -1. */
    int getRememberedRow() const noexcept { return rememberedRow; }

    /** Deferred mode, with a list attached and a remembered row: selects that
        row's id (0 beyond the list) in the list, not quietly. */
    void applySelection();

    juce::ListBox& getListBox() noexcept { return listBox; }

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;
    void resized() override;
    /** The attached list: rows made again when its version differs; always a repaint. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    VornParameterTab (VornParameterTabListener* listener, bool deferred);
    /** The id of row, or 0 for a row outside the list. */
    int idOfRow (int row) const;
    void selectRowId (int row);
    void findMarkedRow();

    juce::ListBox listBox;
    const juce::Font rowFont { 20.0f, juce::Font::plain };
    VornParameterTabListener* const listener;
    VornEnumParameter* list = nullptr;
    int versionSeen = 0;
    const bool deferred;
    int rememberedRow = -1;
    int markedId = -1;
    int markedRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornParameterTab)
};
