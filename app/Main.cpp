// The entry point: JUCE's application machinery runs NewProjectApplication,
// once a display has been found to open the window on.

#include "app/NewProjectApplication.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <iostream>

namespace
{
juce::JUCEApplicationBase* createApplication()
{
    return new NewProjectApplication();
}

/** JUCE crashes opening a window without a display; say so instead. */
bool displayAvailable()
{
    const char* name = std::getenv ("DISPLAY");
    if (name == nullptr || *name == '\0')
    {
        std::cerr << "Cornavox needs a display, and DISPLAY is not set.\n";
        return false;
    }
    if (auto* display = XOpenDisplay (nullptr))
    {
        XCloseDisplay (display);
        return true;
    }
    std::cerr << "Cornavox cannot open the display \"" << name << "\".\n";
    return false;
}
} // namespace

int main (int argc, char* argv[])
{
    if (!displayAvailable())
    {
        std::cerr
            << "Without a window, cornavox-offline plays a library into a WAV file (scripts/run.sh --headless).\n";
        return 1;
    }
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
