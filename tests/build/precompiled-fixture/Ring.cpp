// File-local clampSteps raising counts below 6 to 6, defined before the framework header's int
// overload.
static long clampSteps (long steps)
{
    return steps < 6 ? 6 : steps;
}

int ringSteps()
{
    return static_cast<int> (clampSteps (3));
}

#include <widgets/widgets.h>
