#include "tools/devtools/DevToolsOptions.h"

#include "platform/SystemText.h"

juce::String DevToolsOptions::usage()
{
    return "usage: cornavox-devtools sound-editor|sensor-fingering|sensor-calibration [--library DIR] "
           "[--preset ID] [--no-audio] [--snapshot FILE.png]";
}

bool DevToolsOptions::parse (const juce::StringArray& arguments, juce::String& error)
{
    if (arguments.isEmpty())
    {
        error = "no tool named";
        return false;
    }

    const auto& name = arguments[0];
    if (name == "sound-editor")
        tool = Tool::soundEditor;
    else if (name == "sensor-fingering")
        tool = Tool::sensorFingering;
    else if (name == "sensor-calibration")
        tool = Tool::sensorCalibration;
    else
    {
        error = "unknown tool: " + name;
        return false;
    }

    for (int i = 1; i < arguments.size(); ++i)
    {
        const auto& option = arguments[i];
        const bool takesValue = option == "--library" || option == "--preset" || option == "--snapshot";
        if (takesValue && i + 1 >= arguments.size())
        {
            error = option + " needs a value";
            return false;
        }
        if (option == "--library" || option == "--snapshot")
        {
            auto& file = option == "--library" ? library : snapshot;
            if (auto taken = SystemText::fromWorkingDirectory (arguments[++i], file); taken.failed())
            {
                error = option + ": " + taken.getErrorMessage();
                return false;
            }
        }
        else if (option == "--preset")
        {
            const auto text = arguments[++i].trim();
            if (!text.containsOnly ("0123456789") || text.isEmpty() || text.length() > 9)
            {
                error = "--preset takes a preset id (such as 1001), not " + text;
                return false;
            }
            preset = text.getIntValue();
        }
        else if (option == "--no-audio")
            audio = false;
        else
        {
            error = "unknown option: " + option;
            return false;
        }
    }

    if (library != juce::File() && !library.isDirectory())
    {
        error = "no such library folder: " + library.getFullPathName();
        return false;
    }
    return true;
}
