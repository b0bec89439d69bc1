/*
 * Runs the full-panel list chooser that stands in for combo-box drop-downs. The constructor
 * registers the panel with VornComboBox. open binds the list tab to a list and shows the panel. OK
 * and a row double-click write the selection through the list tab's applySelection and hide the
 * panel; cancel only hides it. The destructor withdraws the registration only while it is still
 * this panel's, then unbinds the list tab.
 */
#include "screens/ParameterChooserPanel.h"

ParameterChooserPanel::ParameterChooserPanel (VornParameterManager& m)
    : manager (m)
{
    setName ("ParameterChooserPanel");
    for (auto* button : { &okButton, &cancelButton })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
        button->setParameter ({}, manager);
        // The lit colour of both buttons is the same value as ScreenColours::amber.
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffffa100));
    }
    listTab.setName ("parameterListTab");
    addAndMakeVisible (listTab);
    setSize (width, height);
    // Registered only once the children exist and the panel has its size, so any combo box that
    // opens it gets a complete panel.
    VornComboBox::setListChooser (this);
}

ParameterChooserPanel::~ParameterChooserPanel()
{
    // The check keeps a newer chooser's registration in place when this panel goes after it.
    if (VornComboBox::getListChooser() == this)
        VornComboBox::setListChooser (nullptr);
    // Drops the tab's tie to the last opened list before the members are destroyed.
    listTab.setEnumParameter (nullptr);
}

ParameterChooserPanel* ParameterChooserPanel::getRegistered() noexcept
{
    // nullptr both when nothing is registered and when the registered chooser is of another type.
    return dynamic_cast<ParameterChooserPanel*> (VornComboBox::getListChooser());
}

void ParameterChooserPanel::open (VornEnumParameter& list)
{
    listTab.setEnumParameter (&list);
    toFront (true);
    setVisible (true);
}

void ParameterChooserPanel::buttonClicked (juce::Button* button)
{
    // The selection is applied before the panel hides; any other button leaves both untouched.
    if (button == &okButton)
        listTab.applySelection();
    if (button == &okButton || button == &cancelButton)
        setVisible (false);
}

void ParameterChooserPanel::rowDoubleClicked (VornParameterTab& tab)
{
    // Same effect as OK, using the tab that was double-clicked.
    tab.applySelection();
    setVisible (false);
}

void ParameterChooserPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x90242424));
    g.setColour (juce::Colour (0xff242424));
    g.fillRoundedRectangle (136.0f, 0.0f, 656.0f, 600.0f, 10.0f);
}

void ParameterChooserPanel::resized()
{
    okButton.setBounds (552, 556, 128, 40);
    cancelButton.setBounds (240, 556, 128, 40);
    listTab.setBounds (152, 8, 624, 544);
}
