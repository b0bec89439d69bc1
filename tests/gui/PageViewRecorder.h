#pragma once

#include "screens/PageView.h"

#include <memory>

namespace cornavox::test
{
/** Stands in for the web browser while it lives: every page view made is a
    plain component that records the pages it is asked to show. The
    interface tests never start a browser: without a recorder, views are
    inert components of the same kind that record nothing. */
class PageViewRecorder
{
public:
    PageViewRecorder();
    ~PageViewRecorder();

    /** Views made so far, and those not yet deleted. */
    int made = 0, alive = 0;
    /** Every page shown, in order, whichever view showed it. */
    juce::Array<juce::File> shown;

    /** The last page shown (an empty file when none). */
    juce::File lastShown() const { return shown.isEmpty() ? juce::File() : shown.getLast(); }

private:
    PageView::Replacement replacement;
};
} // namespace cornavox::test
