#if 0 // counted by the framework's steps until sliders had their own
#include <widgets/widgets.h>
#endif

#ifdef WIDGETS_STEPS
int sliderSteps()
{
    return WIDGETS_STEPS;
}
#else
int sliderSteps()
{
    return 8;
}
#endif
