#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VornParameter;
class VornParameterManager;

/** A widget's tie to one parameter by key, shared by every bound widget.

    bind releases the parameter bound before (the widget stops listening to
    it), and for a non-empty key looks the key up in the given manager and
    listens to it; an empty key only releases, and the widget keeps what it
    shows. The widget's change callback then reads the parameter; a widget
    never writes it quietly and never writes back a value it only shows.

    The hidden flag as last applied to the widget is kept here for both forms
    of visibility: follow the flag (labels, text editors, knobs) and the
    remembered request (buttons and combo boxes: shown only while the owner
    wants it shown and the parameter is not hidden).

    Message thread only. The parameter must outlive the binding (managers
    outlive their screens); the destructor stops listening.
*/
class ParameterBinding
{
public:
    explicit ParameterBinding (juce::ChangeListener& widgetListener);
    ~ParameterBinding();

    /** Releases, then binds the parameter the manager's lookup gives for key
        (nothing for an empty key). Returns the bound parameter or nullptr. */
    VornParameter* bind (const juce::String& key, VornParameterManager& manager);

    /** Stops listening to the bound parameter and forgets it and the key. */
    void release();

    VornParameter* get() const noexcept { return parameter; }
    template <typename ParameterType> ParameterType* as() const noexcept
    {
        return dynamic_cast<ParameterType*> (parameter);
    }
    const juce::String& getKey() const noexcept { return key; }
    bool isBound() const noexcept { return parameter != nullptr; }
    /** True when source is the bound parameter. */
    bool isSource (const juce::ChangeBroadcaster* source) const noexcept;

    /** True when the bound parameter's hidden flag differs from the last seen one. */
    bool hiddenFlagChanged() const noexcept;
    /** The hidden flag as last applied (false before any). */
    bool lastSeenHidden() const noexcept { return seenHidden; }

    /** Follow the flag: when the hidden flag differs from the last seen one,
        hides (flag true) or shows (flag false) the widget and remembers it.
        Returns true when it changed the widget's visibility. */
    bool followHiddenFlag (juce::Component& widget);

    /** Remembered request: remembers the flag and shows the widget exactly
        when requested is true and the flag is false. The widget's own
        setVisible override calls through to Component::setVisible. */
    void applyRequestedVisibility (juce::Component& widget, bool requested);

private:
    juce::ChangeListener& listener;
    juce::String key;
    VornParameter* parameter = nullptr;
    bool seenHidden = false;

    JUCE_DECLARE_NON_COPYABLE (ParameterBinding)
};

/** Keeps a listener registered with the shared Translation for its lifetime,
    so a widget re-translates its texts after every change of language. */
class TranslationFollower
{
public:
    explicit TranslationFollower (juce::ChangeListener& widgetListener);
    ~TranslationFollower();

    /** Registers again (harmless when already registered). */
    void follow();
    /** True when source is the shared Translation. */
    static bool isSource (const juce::ChangeBroadcaster* source) noexcept;

private:
    juce::ChangeListener& listener;

    JUCE_DECLARE_NON_COPYABLE (TranslationFollower)
};
