#pragma once

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace cornavox::test
{
/** What a user does inside a modal loop, one step after another: each step
    waits for its condition, acts, and hands over to the next. A step that
    does not come within a minute of the one before (a generous time: a busy
    machine may be slow, the step must not fail for it) fails the test and
    ends every modal loop. */
class ModalScript final : public juce::Timer
{
public:
    struct Step
    {
        std::function<bool()> ready;
        std::function<void()> act;
    };

    explicit ModalScript (std::vector<Step> s)
        : steps (std::move (s))
    {
        startTimer (10);
    }

    bool finished() const { return next == steps.size(); }

    void timerCallback() override
    {
        if (finished())
            return stopTimer();
        if (juce::Time::getMillisecondCounter() - stepStarted > 60000)
        {
            stopTimer();
            ADD_FAILURE() << "step " << next << " never came";
            while (auto* modal = juce::Component::getCurrentlyModalComponent())
                modal->exitModalState (0);
            return;
        }
        auto& step = steps[next];
        if (step.ready && !step.ready())
            return;
        ++next;
        stepStarted = juce::Time::getMillisecondCounter();
        step.act();
    }

private:
    std::vector<Step> steps;
    size_t next = 0;
    juce::uint32 stepStarted = juce::Time::getMillisecondCounter();
};

/** The alert window in front, or nullptr. */
inline juce::AlertWindow* alertInFront()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}
} // namespace cornavox::test
