#pragma once

#include "base/Message.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

// The framework's own text conversion must be the build's copy, which decodes
// only well-formed UTF-8: the one Debian ships writes past the string it makes
// when given any other bytes.
#if !CORNAVOX_JUCE_WELL_FORMED_UTF8
#error "juce_core is not the build's patched copy (cmake/JucePatches.cmake)"
#endif

/** The one door through which bytes from the system become text: a file name
    from a folder listing, an environment value, the working directory, a
    program's arguments. They are bytes, not text: a name unpacked from an old
    archive may be Latin-1. Bytes that are well-formed UTF-8 become text as
    they stand; any others are kept apart, since a juce::File made of their
    text would name another file, and shown readably in messages.
*/
struct SystemText
{
    /** The bytes as text, or nothing when they are not well-formed UTF-8 (or
        hold a zero byte). */
    static std::optional<juce::String> decode (const char* bytes, size_t size);
    static std::optional<juce::String> decode (const std::string& bytes);

    /** The bytes for a message: well-formed UTF-8 as it stands, every other
        byte written as \xNN, and control characters escaped the same way
        (ControlCharacters). */
    static juce::String readable (const char* bytes, size_t size);
    static juce::String readable (const std::string& bytes);

    /** Text for the interface, whose fonts have no glyph for U+FFFD, the
        character a byte that was not UTF-8 became before it reached us (in
        the framework's listings and paths): each is written \x??, a byte
        whose value is no longer known, in the form readable() gives. */
    static juce::String shown (const juce::String& text);

    /** An environment variable as the system holds it. */
    struct Variable
    {
        bool set = false; ///< the variable is set, empty or not
        std::optional<juce::String> text; ///< its value, when it is well-formed UTF-8
        juce::String readable; ///< its value for a message

        /** Set to a value that is not text. */
        bool isUnreadable() const noexcept { return set && !text.has_value(); }
    };
    static Variable environment (const char* name);

    /** The working directory, or a failure saying why it cannot be used
        (its path is not UTF-8, or it is gone). */
    static Status workingDirectory (juce::File& folder);

    /** A path as a user writes it (an argument, an environment value):
        absolute only when it starts with '/', else taken from the working
        directory. A leading '~' is a name like any other: only a shell
        expands it. Fails when the path is relative and the working directory
        cannot be used. */
    static Status fromWorkingDirectory (const juce::String& path, juce::File& file);

    /** The system's words for an error number, as text. */
    static juce::String errorText (int error);
    /** The system's words for the error of the call that just failed (errno). */
    static juce::String lastErrorText();
    /** The error of the call that just failed, as a message. */
    static Message lastError();

    /** argv[1] .. argv[argc - 1] as text, or a failure naming the first that
        is not UTF-8 (by its place and its bytes). */
    static Status arguments (int argc, const char* const* argv, juce::StringArray& texts);
};
