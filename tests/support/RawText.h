#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace cornavox::test
{
/** Bytes handed to the framework as they stand, in a heap block of exactly
    their size and a null, so that the sanitizer stops a read on either side. */
class RawBytes
{
public:
    explicit RawBytes (std::string_view bytes)
        : block (static_cast<char*> (std::malloc (bytes.size() + 1)), &std::free)
    {
        std::memcpy (block.get(), bytes.data(), bytes.size());
        block.get()[bytes.size()] = 0;
    }

    operator juce::StringRef() const { return juce::StringRef (block.get()); }

private:
    std::unique_ptr<char, decltype (&std::free)> block;
};

/** UTF-16 units as they stand, which may be lone surrogates, in a heap block
    of exactly their size: after a null, as text that follows another's would
    be, and before their own. */
class RawUtf16
{
public:
    using Unit = juce::CharPointer_UTF16::CharType;

    RawUtf16 (const void* units, size_t count)
        : block (static_cast<Unit*> (std::malloc ((count + 2) * sizeof (Unit))), &std::free)
    {
        block.get()[0] = 0;
        std::memcpy (block.get() + 1, units, count * sizeof (Unit));
        block.get()[count + 1] = 0;
    }

    juce::CharPointer_UTF16 text() const { return juce::CharPointer_UTF16 (block.get() + 1); }

    /** Whether each step back from the end lands where a step forward landed,
        on the same character, and none goes before the text. */
    bool stepsBackAsForward() const
    {
        std::vector<juce::CharPointer_UTF16> forward;
        for (auto p = text(); !p.isEmpty(); ++p)
            forward.push_back (p);

        auto p = text().findTerminatingNull();
        for (auto i = forward.size(); i-- > 0;)
            if (--p != forward[i] || *p != *forward[i])
                return false;
        return true;
    }

private:
    std::unique_ptr<Unit, decltype (&std::free)> block;
};
} // namespace cornavox::test
