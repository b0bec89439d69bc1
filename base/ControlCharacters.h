#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>

/** The characters that drive a terminal instead of showing: the C0 controls
    (the line breaks and the tab among them), DEL and U+0080 to U+009F. A text
    kept as it stands (a file name, the system's own words) may hold any of
    them; written raw, one would retitle or recolour the terminal, move its
    cursor back over what a line said, or start a line that seems our own.
    Wherever such a text is written (the console, a log, the window) each of
    them is written \xNN instead, ESC as \x1B; every other character, a
    backslash included, stands as it is.
*/
struct ControlCharacters
{
    /** text with each control character escaped. */
    static juce::String escaped (const juce::String& text);

    /** Appends bytes, which are well-formed UTF-8, to out with each control
        character escaped. */
    static void appendEscaped (std::string& out, const char* bytes, size_t size);

    /** "\xNN": a byte or a character below U+0100 by its value, in capitals. */
    static std::string escape (unsigned int value);
};
