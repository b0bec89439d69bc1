#include "platform/SystemText.h"
#include "tools/devtools/DevToolsApplication.h"
#include "ui/DisplayCheck.h"

#include <cstdlib>
#include <iostream>

namespace
{
DevToolsOptions options;

juce::JUCEApplicationBase* createApplication()
{
    return new DevToolsApplication (options);
}

int refuse (const juce::String& message, int status)
{
    std::cerr << "cornavox-devtools: " << message << std::endl;
    return status;
}
} // namespace

int main (int argc, char* argv[])
{
    // The framework would take the arguments as text without a look at their bytes.
    juce::StringArray arguments;
    if (auto read = SystemText::arguments (argc, argv, arguments); read.failed())
        return refuse (read.getMessage().inEnglish(), 1);

    juce::String error;
    switch (options.parse (arguments, error))
    {
    case DevToolsOptions::Parsed::ok:
        break;
    case DevToolsOptions::Parsed::help:
        // Asked for, the usage is what the program makes.
        std::cout << DevToolsOptions::usage() << std::endl;
        return 0;
    case DevToolsOptions::Parsed::usage:
        return refuse (error + "\n" + DevToolsOptions::usage(), 2);
    case DevToolsOptions::Parsed::refused:
        return refuse (error, 1);
    }

    if (options.snapshot == juce::File())
    {
        if (auto display = DisplayCheck::open(); display.failed())
            return refuse (display.getErrorMessage() + "; a snapshot (--snapshot FILE.png) needs none", 1);
    }
    else
    {
        // A snapshot is painted off the screen. The framework would still
        // connect to a display, with DISPLAY unset to ":0.0", which nobody
        // named and which may never answer: it is given a name for none.
        ::setenv ("DISPLAY", "none", 1);
    }

    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
