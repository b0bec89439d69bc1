#pragma once

#include <juce_core/juce_core.h>

/** The developer program's command line:

        cornavox-devtools sound-editor|sensor-fingering|sensor-calibration
                          [--library DIR] [--preset ID] [--no-audio] [--snapshot FILE.png]
*/
struct DevToolsOptions
{
    enum class Tool
    {
        soundEditor,
        sensorFingering,
        sensorCalibration
    };

    Tool tool = Tool::soundEditor;
    juce::File library; ///< empty: the library folder the application uses
    int preset = 0; ///< 0: the engine's own choice (the preferences' last preset)
    bool audio = true; ///< false: no device; the engine is prepared at 48 kHz in blocks of 256
    juce::File snapshot; ///< non-empty: write the window's content there as PNG and quit, without a display

    enum class Parsed
    {
        ok,
        help, ///< "--help", "-h" or "help" first, or "--help" where an option may stand: the usage, and exit 0
        usage, ///< something it does not understand: the program shows its usage and exits 2
        refused ///< understood but unusable (a relative path where the working directory is not text): exits 1
    };

    /** Reads the arguments (without the program name); fills error unless
        they are ok or ask for help. Not understood: an unknown tool or
        option, an option without its value or given twice, an empty path,
        a preset id that is not one. */
    Parsed parse (const juce::StringArray& arguments, juce::String& error);

    static juce::String usage();
};
