#ifdef FADER_FRAMEWORK_FIRST // the framework's count was taken first once
#include <widgets/widgets.h>
#endif

#define WIDGETS_STEPS 16
#include <widgets/widgets.h>

int faderSteps()
{
    return widgets::steps();
}
