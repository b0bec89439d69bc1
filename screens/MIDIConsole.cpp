#include "screens/MIDIConsole.h"

#include "engine/VornSource.h"
#include "midi/MidiMapper.h"
#include "params/VornParameterManager.h"
#include "ui/VornTextButton.h"
#include "ui/VornTextEditor.h"

namespace
{
constexpr const char* logKey = "MIDI_LAST_INPUT";

/** Laying out the whole log again costs about a millisecond; at a thousand
    messages a second the log changes a hundred times a second, so the editor
    shows it at most ten times a second. */
constexpr int logRefreshMilliseconds = 100;
} // namespace

MIDIConsole::MIDIConsole (VornParameterManager& m, VornSource& engine)
    : manager (m)
    , mapper (engine.getMidiMapper())
{
    using namespace ScreenWidgets;
    clearButton = &children.add (textButton (m, "clearConsoleButton", "_clear_console", {}, std::nullopt, this),
                                 { 888, 45, 120, 38 });
    copyButton = &children.add (textButton (m, "copyConsoleButton", "_copy_console", {}, std::nullopt, this),
                                { 888, 85, 120, 38 });

    auto log = std::make_unique<VornTextEditor> ("consoleTextEditor");
    log->setMultiLine (true, true);
    log->setReturnKeyStartsNewLine (true);
    log->setReadOnly (true);
    log->setScrollbarsShown (true);
    log->setCaretVisible (false);
    log->setPopupMenuEnabled (false);
    log->setText ({}, true);
    log->setMinimumRefreshInterval (logRefreshMilliseconds);
    log->setParameter (logKey, m);
    editor = &children.add (std::move (log), { 8, 8, 872, 384 });

    // Bound, the switch shows the caption of MIDI_CONSOLE_ACTIVE.
    children.add (
        textButton (m, "clearConsoleButton", "Activate", "MIDI_CONSOLE_ACTIVE", juce::Colour (0xff008000), this),
        { 888, 5, 120, 38 });

    setSize (1024, 400);
}

MIDIConsole::~MIDIConsole() = default;

void MIDIConsole::buttonClicked (juce::Button* button)
{
    if (button == clearButton)
    {
        // Through the console, so that lines queued before the press do not
        // come back at its next flush.
        mapper.getConsole().clear();
    }
    else if (button == copyButton)
    {
        juce::SystemClipboard::copyTextToClipboard (manager.getStringValue (logKey));
    }
}

void MIDIConsole::resized()
{
    children.layOut();
}
