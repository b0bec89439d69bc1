/*
 * Reads the command line into the options. The first argument must name a tool or ask for help.
 * The options after it are read left to right, each value taken by advancing i, and the given list
 * catches an option named twice. The first problem stops the reading with error filled. Text from
 * the command line is escaped before it goes into a message.
 */
#include "tools/devtools/DevToolsOptions.h"

#include "base/ControlCharacters.h"
#include "platform/SystemText.h"

juce::String DevToolsOptions::usage()
{
    return "usage: cornavox-devtools sound-editor|sensor-fingering|sensor-calibration [--library DIR] "
           "[--preset ID] [--no-audio] [--snapshot FILE.png]";
}

DevToolsOptions::Parsed DevToolsOptions::parse (const juce::StringArray& arguments, juce::String& error)
{
    if (arguments.isEmpty())
    {
        error = "no tool named";
        return Parsed::usage;
    }

    const auto& name = arguments[0];
    // Any of these three words asks for help only in first place; after the tool, only "--help"
    // does.
    if (name == "--help" || name == "-h" || name == "help")
        return Parsed::help;
    if (name == "sound-editor")
        tool = Tool::soundEditor;
    else if (name == "sensor-fingering")
        tool = Tool::sensorFingering;
    else if (name == "sensor-calibration")
        tool = Tool::sensorCalibration;
    else
    {
        error = "unknown tool: " + ControlCharacters::escaped (name);
        return Parsed::usage;
    }

    juce::StringArray given;
    for (int i = 1; i < arguments.size(); ++i)
    {
        const auto& option = arguments[i];
        if (option == "--help")
            return Parsed::help;
        const bool takesValue = option == "--library" || option == "--preset" || option == "--snapshot";
        // The option is the last argument, so it has no value.
        if (takesValue && i + 1 >= arguments.size())
        {
            error = option + " needs a value";
            return Parsed::usage;
        }
        // Only known options are checked for repeats; an unknown one is refused below as soon as
        // it is added.
        if ((takesValue || option == "--no-audio") && given.contains (option))
        {
            error = option + " is given twice";
            return Parsed::usage;
        }
        given.add (option);
        if (option == "--library" || option == "--snapshot")
        {
            auto& file = option == "--library" ? library : snapshot;
            // An empty path would be the working directory, which nobody named.
            if (arguments[i + 1].isEmpty())
            {
                error = option + " needs a path, not an empty one";
                return Parsed::usage;
            }
            // ++i consumes the value. A relative path is resolved from the working directory, and
            // a failure there is refused with status 1 rather than shown as usage.
            if (auto taken = SystemText::fromWorkingDirectory (arguments[++i], file); taken.failed())
            {
                error = option + ": " + taken.getMessage().inEnglish();
                return Parsed::refused;
            }
        }
        else if (option == "--preset")
        {
            const auto text = arguments[++i].trim();
            // Trimmed first, so " 1001 " is accepted. Nine digits at most keeps the value within
            // int: 999999999 is below 2147483647. "0" passes and means the engine's own choice.
            if (!text.containsOnly ("0123456789") || text.isEmpty() || text.length() > 9)
            {
                error = "--preset takes a preset id (such as 1001), not " + ControlCharacters::escaped (text);
                return Parsed::usage;
            }
            preset = text.getIntValue();
        }
        else if (option == "--no-audio")
            audio = false;
        else
        {
            error = "unknown option: " + ControlCharacters::escaped (option);
            return Parsed::usage;
        }
    }

    // Checked only once every option is read. The snapshot path is not checked here.
    if (library != juce::File() && !library.isDirectory())
    {
        error = "no such library folder: " + ControlCharacters::escaped (library.getFullPathName());
        return Parsed::usage;
    }
    return Parsed::ok;
}
