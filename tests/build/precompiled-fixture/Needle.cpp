/*
 * Includes the theme header, which defines WIDGETS_STEPS, before the framework's, then returns the
 * framework's count.
 */
#include <theme/steps.h>
#include <widgets/widgets.h>

int needleSteps()
{
    return widgets::steps();
}
