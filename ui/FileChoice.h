#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

/** How a screen asks the user for a file to open or save: one call.

        FileChoice::Request request;
        request.titleLabel = "_pc_list_export";
        request.instructionsLabel = "_please_enter_the_file_name_you_want_to_export_to";
        request.filePatterns = "*.CSV";
        request.description = "Vn PC list files";
        request.start = juce::File (manager.getStringValue ("MIDI_LAST_IMPORT_EXPORT"));
        request.save = true;
        request.extension = ".CSV";
        if (auto file = FileChoice::choose (*this, request))
            engine.exportProgramChangeList (file->getFullPathName());

    choose makes the wildcard filter (the file patterns, folder pattern
    "*.*"), a file browser (VornFileBrowser) that selects files in open or save
    mode starting at start (a file or a folder) while it stands, else in the
    documents folder (VornFileBrowser::startingPoint), and a VornFileChooserDialogBox
    with the translated title and instructions, laid over screen at its full
    size at (0, 0), brought to the front with the focus (faded in when asked),
    and runs it modally. A save asks before overwriting an existing file and
    returns the chosen file with the extension appended when its name lacked
    it (ignoring case); the remembered path to store is that file's. Nothing
    (std::nullopt) when the user cancelled. The dialog, the browser and the
    filter are gone when it returns.

    Tests script the user's answer with a Script: while one lives, choose
    calls it in place of the dialog, so a test of a screen sees exactly what
    the screen asked for and answers with a file or a cancel:

        FileChoice::Script user ([&] (juce::Component&, const FileChoice::Request& asked) {
            EXPECT_EQ (asked.filePatterns, "*.CSV");
            return std::optional<juce::File> (scratch.file ("list.CSV")); // std::nullopt: cancel
        });
        tab.exportButton.triggerClick();

    The dialog itself is tested with its own box (VornFileChooserDialogBox).
    Message thread only.
*/
class FileChoice
{
public:
    struct Request
    {
        juce::String titleLabel; ///< translation label of the header's title
        juce::String instructionsLabel; ///< translation label of the instructions
        juce::String filePatterns; ///< "*.mid;*.bww"
        juce::String description; ///< the filter's description, "Music files"
        juce::File start; ///< the file or folder the browser starts at; juce::File(): none
        bool save = false; ///< save mode with the overwrite question; open mode when false
        juce::String extension; ///< save mode: ".MID", appended when the chosen name lacks it
        int fadeInMilliseconds = 0; ///< 0: shown at once
    };

    using Chooser = std::function<std::optional<juce::File> (juce::Component& screen, const Request& request)>;

    /** A path read back from the preferences as a start: the file it names
        when it is a full path, else none (the framework would take a relative
        one from the working directory, whose name may not be text). */
    static juce::File rememberedStart (const juce::String& path);

    /** Asks through the script in force, or shows the dialog (see above). */
    static std::optional<juce::File> choose (juce::Component& screen, const Request& request);

    /** The dialog itself, whatever script is in force. */
    static std::optional<juce::File> showDialog (juce::Component& screen, const Request& request);

    /** Replaces the dialog while it lives (tests); scripts nest, the newest answers. */
    class Script
    {
    public:
        explicit Script (Chooser answer);
        ~Script();

    private:
        Chooser answer;
        Script* previous;

        friend class FileChoice;
        JUCE_DECLARE_NON_COPYABLE (Script)
    };
};
