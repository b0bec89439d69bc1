#include "tools/devtools/PanelWindow.h"

PanelWindow::PanelWindow (const juce::String& title, std::unique_ptr<juce::Component> panel, bool onScreen)
    : juce::DocumentWindow (title, juce::Colour (0xff232323), juce::DocumentWindow::closeButton, onScreen)
{
    // The window's own title bar, so its close button works without a window manager.
    setUsingNativeTitleBar (false);
    setContentOwned (panel.release(), true);
    setResizable (false, false);
}

void PanelWindow::closeButtonPressed()
{
    setVisible (false);
}
