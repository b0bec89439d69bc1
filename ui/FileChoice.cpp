/*
 * Sends each file request either to the newest living Script or to the modal dialog. Scripts form
 * a stack through one file-wide pointer: each constructor pushes itself and keeps the one before,
 * and each destructor puts that one back. This holds only while scripts end in the reverse order
 * of their creation, as scoped locals do.
 */
#include "ui/FileChoice.h"

#include "params/Translation.h"
#include "ui/VornFileBrowser.h"
#include "ui/VornFileChooserDialogBox.h"

namespace
{
FileChoice::Script* scriptInForce = nullptr;
} // namespace

FileChoice::Script::Script (Chooser chooser)
    : answer (std::move (chooser))
    , previous (scriptInForce)
{
    scriptInForce = this;
}

FileChoice::Script::~Script()
{
    scriptInForce = previous;
}

juce::File FileChoice::rememberedStart (const juce::String& path)
{
    // A relative or empty path gives juce::File(), which the request takes as no start.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

std::optional<juce::File> FileChoice::choose (juce::Component& screen, const Request& request)
{
    if (scriptInForce != nullptr)
        return scriptInForce->answer (screen, request);
    return showDialog (screen, request);
}

std::optional<juce::File> FileChoice::showDialog (juce::Component& screen, const Request& request)
{
    juce::WildcardFileFilter filter (request.filePatterns, "*.*", request.description);
    const int flags = juce::FileBrowserComponent::canSelectFiles
        | (request.save ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode);
    // The filter lives in this stack frame, and the browser keeps a pointer to it, so both must
    // stay in scope together until the dialog is gone.
    VornFileBrowser browser (flags, request.start, &filter, nullptr);

    std::optional<juce::File> chosen;
    {
        // Scoped so that the box is destroyed, and so leaves screen, before chosen is returned.
        VornFileChooserDialogBox box (Translation::translate (request.titleLabel),
                                      Translation::translate (request.instructionsLabel), browser, request.save,
                                      request.save ? request.extension : juce::String());
        screen.addChildComponent (box);
        box.setBounds (0, 0, screen.getWidth(), screen.getHeight());
        box.toFront (true);
        if (request.fadeInMilliseconds > 0)
            juce::Desktop::getInstance().getAnimator().fadeIn (&box, request.fadeInMilliseconds);
        else
            box.setVisible (true);

        if (box.runModal())
            chosen = box.getChosenFile();
        // Stops a fade that may still be running, so the animator keeps no pointer to the box that
        // is destroyed at the closing brace.
        juce::Desktop::getInstance().getAnimator().cancelAnimation (&box, false);
    }
    return chosen;
}
