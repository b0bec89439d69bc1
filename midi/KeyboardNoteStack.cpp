/*
 * Keeps held keys in two parallel fixed arrays with the newest at count-1. press appends, and
 * release either pops the top or closes the gap an older key leaves.
 */
#include "midi/KeyboardNoteStack.h"

int KeyboardNoteStack::indexOf (int note) const noexcept
{
    for (int i = 0; i < count; ++i)
        if (notes[(std::size_t)i] == note)
            return i;

    return -1;
}

void KeyboardNoteStack::removeAt (int index) noexcept
{
    // Shifting both arrays down by one keeps notes and velocities paired and the oldest-first
    // order intact.
    for (int i = index; i + 1 < count; ++i)
    {
        notes[(std::size_t)i] = notes[(std::size_t)i + 1];
        velocities[(std::size_t)i] = velocities[(std::size_t)i + 1];
    }

    --count;
}

void KeyboardNoteStack::press (int note, float velocity) noexcept
{
    if (count >= capacity || indexOf (note) >= 0)
        return;

    notes[(std::size_t)count] = note;
    velocities[(std::size_t)count] = velocity;
    ++count;
}

bool KeyboardNoteStack::release (int note) noexcept
{
    if (count > 0 && top() == note)
    {
        --count;
        return true;
    }

    if (auto index = indexOf (note); index >= 0)
        removeAt (index);

    return false;
}
