#ifndef __OPTIMIZE__ // the framework's count, in a build for the debugger
#include <widgets/widgets.h>
#endif

#define WIDGETS_STEPS 16
#include <widgets/widgets.h>

int gaugeSteps()
{
    return widgets::steps();
}
