#pragma once

#include "platform/SafeFileWriter.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

/** The XML files Cornavox writes and reads (configuration, preferences,
    presets, instruments): one place for the on-disk form and for reading
    outside input safely.

    Written documents are UTF-8 with the XML declaration, an empty line, the
    root element laid out by the framework's writer (long attribute lists
    wrapped), CR LF line ends, and one zero byte after the text. Readers
    accept that form and the plain one.
*/
struct XmlFiles
{
    /** Files larger than this are refused by default. */
    static constexpr juce::int64 defaultMaximumBytes = 4 * 1024 * 1024;

    /** The limit of the settings files (the configuration, the preferences,
        the device settings): far above what they hold. */
    static constexpr juce::int64 settingsMaximumBytes = 1024 * 1024;

    /** The bytes of the document that holds root. */
    static juce::MemoryBlock toDocumentBytes (const juce::XmlElement& root);

    /** Writes the document through SafeFileWriter: on failure the old file stays. */
    static Status write (const juce::File& file, const juce::XmlElement& root);
    /** As above, at place (the library's own files, through the folder held). */
    static Status write (const FilePlace& place, const juce::XmlElement& root);

    /** Documents nested deeper than this are refused (ours are a few levels
        deep); the framework's parser recurses once per level. */
    static constexpr int maximumDepth = 256;

    /** Parses a whole document held in memory. Trailing zero bytes and a UTF-8
        byte-order mark are skipped; text that is not UTF-8, holds a zero byte,
        is incomplete or malformed gives nullptr and a one-line reason in error,
        and so do a closing tag that does not name the element it ends and a
        document that the framework's parser cannot take safely (see
        parseTolerant). */
    static std::unique_ptr<juce::XmlElement> parse (const void* data, size_t numBytes, Message& error);

    /** Parses text the framework's forgiving way, as instrument descriptions
        have always been read (errors the parser carries on past are accepted),
        but refuses, with nullptr and the reason in error, a document the
        framework's parser cannot take safely: elements nested deeper than
        maximumDepth (its stack would overflow) or a processing instruction
        inside an element (it would loop for ever). A closing tag naming
        another element ends the open one, as that parser has it. */
    static std::unique_ptr<juce::XmlElement> parseTolerant (const juce::String& text, Message& error);

    /** Reads and parses a file, through RegularFile. A missing file, anything
        but a regular file in its place (a folder, a pipe, a device), a file
        larger than maximumBytes or an unreadable one gives nullptr and the
        reason in error. Never writes. */
    static std::unique_ptr<juce::XmlElement> read (const juce::File& file, Message& error,
                                                   juce::int64 maximumBytes = defaultMaximumBytes);

    /** An integer attribute read the framework's way (leading white space, an
        optional sign, the leading digits; 0 without digits), or defaultValue
        when the attribute is absent. Digits beyond the range of int give
        nullopt, so a caller can leave its value alone instead of wrapping. */
    static std::optional<int> readIntAttribute (const juce::XmlElement& element, juce::StringRef name,
                                                int defaultValue);

    /** Text read as an integer the framework's way (leading white space, an
        optional sign, the leading digits; 0 without digits); nullopt when the
        digits go beyond the range of int. */
    static std::optional<int> parseInt (juce::StringRef text);

    /** The first child of parent whose tag is tag in any case, or nullptr. */
    static const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, juce::StringRef tag);

    /** A decimal number attribute (white space around it allowed), or
        defaultValue when the attribute is absent. Text that is not wholly a
        finite number gives nullopt, so a caller can leave its value alone. */
    static std::optional<double> readNumberAttribute (const juce::XmlElement& element, juce::StringRef name,
                                                      double defaultValue);

    /** Text read as readNumberAttribute reads an attribute's: nullopt unless it
        is wholly a finite decimal number (white space around it allowed). */
    static std::optional<double> parseNumber (const juce::String& text);

    /** A flag attribute: "1", "true" or "yes" (any case) is true, "0", "false"
        or "no" false, absent defaultValue; any other text gives nullopt. */
    static std::optional<bool> readFlagAttribute (const juce::XmlElement& element, juce::StringRef name,
                                                  bool defaultValue);
};
