#include "platform/SystemText.h"
#include "tools/devtools/DevToolsApplication.h"

#include <iostream>

namespace
{
juce::JUCEApplicationBase* createApplication()
{
    return new DevToolsApplication();
}
} // namespace

int main (int argc, char* argv[])
{
    // The framework would take the arguments as text without a look at their bytes.
    juce::StringArray arguments;
    if (auto read = SystemText::arguments (argc, argv, arguments); read.failed())
    {
        std::cerr << "cornavox-devtools: " << read.getErrorMessage() << std::endl;
        return 1;
    }
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
