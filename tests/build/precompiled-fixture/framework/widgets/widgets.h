#pragma once

// A framework header: a count its user may set first, and, as the C
// library's headers do, a name at global scope.
#ifndef WIDGETS_STEPS
#define WIDGETS_STEPS 4
#endif

inline int clampSteps (int steps)
{
    return steps;
}

namespace widgets
{
inline int steps()
{
    return WIDGETS_STEPS;
}
} // namespace widgets
