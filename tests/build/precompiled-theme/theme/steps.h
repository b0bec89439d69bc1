#pragma once

// Another project's header, in a folder of neither the fixture's sources nor
// its build: it sets the framework's count.
#define WIDGETS_STEPS 16
