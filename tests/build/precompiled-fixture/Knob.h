/*
 * Declares knobSteps and brings in the framework header for every includer.
 */
#pragma once

#include <widgets/widgets.h>

int knobSteps();
