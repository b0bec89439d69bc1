#ifndef SCALE_OWN_STEPS // the framework's count, unless scales have their own
#include <widgets/widgets.h>
#endif

#define WIDGETS_STEPS 16
#include <widgets/widgets.h>

int scaleSteps()
{
    return widgets::steps();
}
