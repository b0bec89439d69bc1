/*
 * Ties a widget's change listener to one parameter looked up by key, and to the shared
 * Translation. bind and release keep the listener registered on at most the one bound parameter,
 * and the widget's callback uses isSource to tell that parameter's messages from others.
 * followHiddenFlag and applyRequestedVisibility share seenHidden, so each acts on, or records, the
 * flag actually applied to the widget.
 */
#include "ui/ParameterBinding.h"

#include "params/Translation.h"
#include "params/VornParameter.h"
#include "params/VornParameterManager.h"

ParameterBinding::ParameterBinding (juce::ChangeListener& widgetListener)
    : listener (widgetListener)
{
}

ParameterBinding::~ParameterBinding()
{
    release();
}

VornParameter* ParameterBinding::bind (const juce::String& newKey, VornParameterManager& manager)
{
    // Releasing first means a rebind, to the same key or another, never leaves the listener
    // registered twice or still on the old parameter.
    release();
    if (newKey.isEmpty())
        return nullptr;

    key = newKey;
    // A key the manager does not know leaves the binding unbound but keeps the key, and bind
    // returns nullptr.
    parameter = manager.getParameter (key);
    if (parameter != nullptr)
        parameter->addChangeListener (&listener);
    return parameter;
}

void ParameterBinding::release()
{
    if (parameter != nullptr)
        parameter->removeChangeListener (&listener);
    parameter = nullptr;
    key.clear();
}

bool ParameterBinding::isSource (const juce::ChangeBroadcaster* source) const noexcept
{
    return parameter != nullptr && source == parameter;
}

bool ParameterBinding::hiddenFlagChanged() const noexcept
{
    return parameter != nullptr && parameter->isHidden() != seenHidden;
}

bool ParameterBinding::followHiddenFlag (juce::Component& widget)
{
    if (!hiddenFlagChanged())
        return false;

    seenHidden = parameter->isHidden();
    // Calls the base Component::setVisible directly, so a widget's own setVisible override is
    // bypassed.
    widget.Component::setVisible (!seenHidden);
    return true;
}

void ParameterBinding::applyRequestedVisibility (juce::Component& widget, bool requested)
{
    if (parameter != nullptr)
        seenHidden = parameter->isHidden();
    const bool hidden = parameter != nullptr && seenHidden;
    // The base class's call: widgets override setVisible to come here.
    widget.Component::setVisible (requested && !hidden);
}

TranslationFollower::TranslationFollower (juce::ChangeListener& widgetListener)
    : listener (widgetListener)
{
    follow();
}

TranslationFollower::~TranslationFollower()
{
    if (auto* translation = Translation::getInstance())
        translation->removeChangeListener (&listener);
}

void TranslationFollower::follow()
{
    if (auto* translation = Translation::getInstance())
        translation->addChangeListener (&listener);
}

bool TranslationFollower::isSource (const juce::ChangeBroadcaster* source) noexcept
{
    // The null check keeps a null source from matching when there is no Translation instance.
    return source != nullptr && source == Translation::getInstance();
}
