#pragma once

#include <array>
#include <cstddef>

/** The keys held on a MIDI keyboard, oldest first, with the velocity each was
    pressed with: the stack behind last-note priority. Fixed storage, so it
    works on the audio thread without allocating.
*/
class KeyboardNoteStack
{
public:
    /** Pushes a key (0..127) with its velocity (0..1); a key already held is
        not added again and keeps its first velocity. RT */
    void press (int note, float velocity) noexcept;

    /** Removes a released key: the top when it is the top, else its first
        occurrence. A key that is not held changes nothing. Returns true when
        the released key was the top. RT */
    bool release (int note) noexcept;

    /** RT */
    void clear() noexcept { count = 0; }
    bool isEmpty() const noexcept { return count == 0; }
    int size() const noexcept { return count; }

    /** The newest held key and its velocity; -1 and 0 when none is held. RT */
    int top() const noexcept { return count > 0 ? notes[(std::size_t)count - 1] : -1; }
    float topVelocity() const noexcept { return count > 0 ? velocities[(std::size_t)count - 1] : 0.0f; }

    /** Held key at position i, oldest first. */
    int noteAt (int i) const noexcept { return notes[(std::size_t)i]; }

private:
    int indexOf (int note) const noexcept;
    void removeAt (int index) noexcept;

    static constexpr int capacity = 128;
    std::array<int, capacity> notes {};
    std::array<float, capacity> velocities {};
    int count = 0;
};
