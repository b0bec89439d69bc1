// Defines WIDGETS_STEPS as 2 before the framework header, whose default applies only when it is
// unset.
#define WIDGETS_STEPS 2
#include <widgets/widgets.h>

int switchSteps()
{
    return widgets::steps();
}
