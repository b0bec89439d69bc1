/*
 * Returns twice the framework's step count, whatever WIDGETS_STEPS is in force.
 */
#include <widgets/widgets.h>

int meterSteps()
{
    return 2 * widgets::steps();
}
