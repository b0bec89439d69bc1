#include "ui/VornTextEditor.h"

#include "params/VornParameter.h"

VornTextEditor::VornTextEditor (const juce::String& componentName)
    : juce::TextEditor (componentName, 0)
{
    initialise();
}

VornTextEditor::~VornTextEditor() = default;

void VornTextEditor::initialise()
{
    binding.release();
    setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 17.0f, juce::Font::plain));
    refresh();
}

void VornTextEditor::setParameter (const juce::String& key, VornParameterManager& manager)
{
    binding.bind (key, manager);
    refresh();
}

void VornTextEditor::refresh()
{
    auto* parameter = binding.get();
    if (parameter == nullptr)
        return;

    binding.followHiddenFlag (*this);
    clear();
    setText (parameter->getValueText(), false);
}

void VornTextEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}
