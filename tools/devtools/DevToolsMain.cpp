#include "tools/devtools/DevToolsApplication.h"

START_JUCE_APPLICATION (DevToolsApplication)
