// the framework's count, set first for pointers#define WIDGETS_STEPS 16
#include <widgets/widgets.h>

int pointerSteps()
{
    return widgets::steps();
}
