#pragma once

#include <atomic>

/** Holds a reference-counted application-wide object: the first acquire
    creates it, the last release deletes it. Acquire and release run on the
    message thread; get may run on any thread while the object exists.
*/
template <typename Type> class SharedSingleton
{
public:
    /** CT: adds a reference; the first calls create() for the object. */
    template <typename Factory> void acquire (Factory&& create)
    {
        if (references++ == 0)
            instance.store (create());
    }

    /** CT: drops a reference; the last deletes the object. An unbalanced release does nothing. */
    void release()
    {
        if (references > 0 && --references == 0)
            delete instance.exchange (nullptr);
    }

    /** ANY: the object, or nullptr. */
    Type* get() const noexcept { return instance.load(); }

private:
    std::atomic<Type*> instance { nullptr };
    int references = 0;
};
