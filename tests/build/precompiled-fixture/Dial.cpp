#ifdef DIAL_FRAMEWORK_FIRST // the framework's clamp was taken first once
#include <widgets/widgets.h>
#endif

static long clampSteps (long steps)
{
    return steps < 12 ? 12 : steps;
}

int dialSteps()
{
    return static_cast<int> (clampSteps (3));
}

#include <widgets/widgets.h>

int dialFrameworkSteps()
{
    return widgets::steps();
}
