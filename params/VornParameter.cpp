#include "params/VornParameter.h"

#include "platform/DeferredWork.h"
#include "platform/MessageThread.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
/** The live parameters, for the message thread's scan of marked ones. */
struct Registry
{
    std::mutex lock;
    std::vector<VornParameter*> live;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

/** The scan's timer while parameters and a message loop exist; its one bit
    means "some parameter is marked". The audio thread only reads the pointer. */
std::atomic<DeferredWork*> delivery { nullptr };
constexpr unsigned somethingMarked = 1;
} // namespace

VornParameter::VornParameter (const juce::String& k, const juce::String& l, const juce::String& g)
    : key (k)
    , label (l)
    , group (g)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    r.live.push_back (this);
    if (delivery.load() == nullptr && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        delivery.store (new DeferredWork ([] (unsigned) { postPendingChanges(); }));
}

VornParameter::~VornParameter()
{
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    r.live.erase (std::find (r.live.begin(), r.live.end(), this));
    if (r.live.empty())
        delete delivery.exchange (nullptr);
}

void VornParameter::postChange()
{
    if (MessageThread::isCurrent())
    {
        // This message also covers a change marked earlier on another thread.
        changePending.exchange (false);
        sendChangeMessage();
        return;
    }

    // Elsewhere, above all on the audio thread: a few atomic operations and nothing else.
    if (!changePending.exchange (true))
        if (auto* d = delivery.load())
            d->request (somethingMarked);
}

void VornParameter::postPendingChanges()
{
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    for (auto* parameter : r.live)
        if (parameter->changePending.load() && parameter->changePending.exchange (false))
            parameter->sendChangeMessage();
}

juce::String VornParameter::getLabel() const
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    return label;
}

void VornParameter::notifyOwner()
{
    if (auto* o = owner.load())
        o->parameterChanged (this);
}

void VornParameter::reportChange (bool quiet)
{
    if (!quiet)
        notifyOwner();
    postChange();
}

void VornParameter::setEnabled (bool shouldBeEnabled)
{
    if (enabled.exchange (shouldBeEnabled) != shouldBeEnabled)
        postChange();
}

void VornParameter::setHidden (bool shouldBeHidden)
{
    if (hidden.exchange (shouldBeHidden) != shouldBeHidden)
        postChange();
}

void VornParameter::setLabel (const juce::String& newLabel)
{
    {
        const juce::SpinLock::ScopedLockType lock (textLock);
        label = newLabel;
    }
    postChange();
}

juce::String VornParameter::getValueText() const
{
    return {};
}
float VornParameter::getNormalisedValue() const
{
    return 0.0f;
}
juce::String VornParameter::getTextForNormalisedValue (double) const
{
    return {};
}
void VornParameter::setNormalisedValue (double) { }
void VornParameter::beginGesture()
{
    gesture.store (true);
}
void VornParameter::endGesture()
{
    gesture.store (false);
}
void VornParameter::setFromMidi (int) { }
void VornParameter::changeListenerCallback (juce::ChangeBroadcaster*) { }
