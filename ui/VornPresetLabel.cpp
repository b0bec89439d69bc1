/*
 * Draws the preset-name label and keeps its text colour in step with the PRESET_MODIFIED
 * parameter. The constructor subscribes to that parameter, and each change message from it
 * recolours the text. The first paint applies the starting colour before drawing.
 */
#include "ui/VornPresetLabel.h"

#include "params/VornBoolParameter.h"
#include "params/VornParameterManager.h"
#include "ui/VornLookAndFeel.h"

VornPresetLabel::VornPresetLabel (VornParameterManager& manager, const juce::String& componentName,
                                  const juce::String& textLabel)
    : VornLabel (componentName, textLabel)
{
    // Null when the manager has no such parameter; then nothing is listened to and the text keeps
    // the off colour.
    presetModified = manager.getParameter ("PRESET_MODIFIED");
    if (presetModified != nullptr)
        presetModified->addChangeListener (this);
    background = VornLookAndFeel::getEmbeddedImage ("ECRAN_png");
    initialise();
    keepPlaceWhileHidden();
    colourPending = true;
}

VornPresetLabel::~VornPresetLabel()
{
    if (presetModified != nullptr)
        presetModified->removeChangeListener (this);
}

void VornPresetLabel::applyModifiedColour()
{
    // A parameter of another type counts as off.
    auto* modified = dynamic_cast<VornBoolParameter*> (presetModified);
    const bool on = modified != nullptr && modified->getValue();
    setColour (juce::Label::textColourId, juce::Colour (on ? 0xdcffae27 : 0xff87d0d0));
}

void VornPresetLabel::paint (juce::Graphics& g)
{
    if (colourPending)
    {
        // Setting a colour repaints; this paint already shows it.
        applyModifiedColour();
        colourPending = false;
    }

    // At 400 pixels or wider no picture is drawn, only the text through the look and feel.
    if (getWidth() < 400)
        g.drawImage (background, getLocalBounds().toFloat());

    getLookAndFeel().drawLabel (g, *this);
}

void VornPresetLabel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != nullptr && source == presetModified)
        applyModifiedColour();
    VornLabel::changeListenerCallback (source);
}
