/*
 * Shows a VornEnumParameter's items in a list box and either writes a chosen row into it at once
 * or remembers the row until applySelection. The attached list is listened to. versionSeen records
 * which item list the rows were built from. markedId and markedRow place the tick independently of
 * the highlighted row. Both setEnumParameter and a change of list version rebuild the rows and
 * clear the highlight.
 */
#include "ui/VornParameterTab.h"

#include "params/VornEnumParameter.h"
#include "params/VornParameterManager.h"
#include "ui/TextFit.h"

// The two public constructors delegate here, so the list box is set up in one place for both
// modes.
VornParameterTab::VornParameterTab (VornParameterTabListener* l, bool isDeferred)
    : listener (l)
    , deferred (isDeferred)
{
    listBox.setModel (this);
    listBox.setRowHeight (rowHeight);
    listBox.getViewport()->setSingleStepSizes (20, 40);
    listBox.setOutlineThickness (1);
    listBox.setColour (juce::ListBox::outlineColourId, juce::Colour (0xffbebebe));
    listBox.setMultipleSelectionEnabled (false);
    addAndMakeVisible (listBox);
}

VornParameterTab::VornParameterTab (VornParameterManager& m, const juce::String& key, VornParameterTabListener* l)
    : VornParameterTab (l, false)
{
    // A key whose parameter is not an enum parameter attaches nothing, and the tab shows no rows.
    setEnumParameter (dynamic_cast<VornEnumParameter*> (m.getParameter (key)));
}

VornParameterTab::VornParameterTab (VornParameterTabListener& l)
    : VornParameterTab (&l, true)
{
}

VornParameterTab::~VornParameterTab()
{
    if (list != nullptr)
        list->removeChangeListener (this);
    listBox.setModel (nullptr);
}

void VornParameterTab::setEnumParameter (VornEnumParameter* newList)
{
    // Forgotten before the swap, so applySelection can never apply a row taken from the previous
    // list.
    rememberedRow = -1;
    if (list != nullptr)
        list->removeChangeListener (this);
    list = newList;

    if (list != nullptr)
    {
        list->addChangeListener (this);
        // Recording the version now keeps the first notification that leaves the items alone from
        // rebuilding the rows.
        versionSeen = list->getListVersion();
        markedId = list->getSelectedId();
        findMarkedRow();
    }
    listBox.updateContent();
    listBox.deselectAllRows();
}

void VornParameterTab::setMarkedId (int id)
{
    markedId = id;
    findMarkedRow();
    listBox.repaint();
}

void VornParameterTab::findMarkedRow()
{
    // -1 when no item carries the marked id; markedId itself is kept, so the tick returns if a
    // later list has that id.
    markedRow = list != nullptr ? list->indexOfId (markedId) : -1;
}

int VornParameterTab::idOfRow (int row) const
{
    // Example: row -1, which means nothing highlighted, gives id 0.
    if (list == nullptr || row < 0 || row >= list->getNumItems())
        return 0;
    return list->getItemId (row);
}

void VornParameterTab::selectRowId (int row)
{
    if (list != nullptr)
        list->selectId (idOfRow (row), false);
}

void VornParameterTab::applySelection()
{
    // Immediate mode has already written each selection, so this does something only in deferred
    // mode.
    if (deferred && rememberedRow != -1)
        selectRowId (rememberedRow);
}

int VornParameterTab::getNumRows()
{
    return list != nullptr ? list->getNumItems() : 0;
}

void VornParameterTab::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (list != nullptr && row >= 0 && row < list->getNumItems())
    {
        if (rowIsSelected)
        {
            const auto outline = listBox.findColour (juce::ListBox::outlineColourId);
            g.fillAll (outline.withMultipliedAlpha (0.6f));
        }
        if (row == markedRow)
        {
            // The tick fits a square 0.375 of the row height at x 5: for 40 pixels, 15 square at y
            // 12.5.
            const float side = static_cast<float> (height) * 0.375f;
            const juce::Rectangle<float> square (5.0f, (static_cast<float> (height) - side) / 2.0f, side, side);
            auto tick = getLookAndFeel().getTickShape (side);
            g.setColour (juce::Colours::black);
            g.fillPath (tick, tick.getTransformToScaleToFit (square, true));
        }
        // For height 40 this is int(25) + 2 = 27, just right of the tick, which ends at x 20.
        const int textLeft = static_cast<int> (height * 0.5 + 5) + 2;
        g.setColour (listBox.findColour (juce::ListBox::textColourId));
        g.setFont (rowFont);
        TextFit::draw (g, list->getItemText (row), { textLeft, 0, width - textLeft, height },
                       juce::Justification::centredLeft);
    }
    g.setColour (juce::Colours::black);
    // The dividing line is drawn under every row, including rows beyond the list.
    g.drawLine (2.0f, static_cast<float> (height - 1), static_cast<float> (width - 2), static_cast<float> (height - 1));
}

void VornParameterTab::selectedRowsChanged (int lastRowSelected)
{
    if (deferred)
        rememberedRow = lastRowSelected;
    else
        selectRowId (lastRowSelected);
}

void VornParameterTab::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // The row is handled as a selection first, so the listener, which may close the chooser, finds
    // it already written or remembered.
    selectedRowsChanged (row);
    if (listener != nullptr)
        listener->rowDoubleClicked (*this);
}

void VornParameterTab::resized()
{
    listBox.setBounds (getLocalBounds().reduced (margin));
}

void VornParameterTab::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Versions count modulo 100: any difference means other items.
    if (list != nullptr && list->getListVersion() != versionSeen)
    {
        versionSeen = list->getListVersion();
        listBox.updateContent();
        listBox.deselectAllRows();
        // After a rebuild the marked id may sit at another row or be gone, so its row is looked up
        // again.
        findMarkedRow();
    }
    // A notification that keeps the version still repaints, but the tick does not follow the
    // list's selected id; only setMarkedId or a new list moves it.
    repaint();
}
