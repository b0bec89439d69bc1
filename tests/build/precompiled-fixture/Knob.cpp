/*
 * Returns the framework's step count, reaching widgets.h only through Knob.h.
 */
#include "Knob.h"

int knobSteps()
{
    return widgets::steps();
}
