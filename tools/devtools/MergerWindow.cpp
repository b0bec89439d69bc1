#include "tools/devtools/MergerWindow.h"

MergerWindow::MergerWindow (VornSource& engine, bool onScreen)
    : juce::DocumentWindow ("Cornavox - Sound Editor", juce::Colour (0xff232323), juce::DocumentWindow::closeButton,
                            onScreen)
{
    auto content = std::make_unique<MergerComponent> (engine);
    editor = content.get();
    // The window's own title bar, so its close button works without a window manager.
    setUsingNativeTitleBar (false);
    setContentOwned (content.release(), true);
    setResizable (false, false);
}

void MergerWindow::closeButtonPressed()
{
    setVisible (false);
}
